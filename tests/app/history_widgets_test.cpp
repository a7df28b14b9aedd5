// The history's widgets on their own: movement markers, the list filter, the find
// panel and the rank chart, with the entries under them unchanged.
#include <gtest/gtest.h>

#include <QDateTimeAxis>
#include <QLineSeries>
#include <QListView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include "app/entry_list_model.h"
#include "app/find_panel.h"
#include "app/list_filter.h"
#include "app/movement_delegate.h"
#include "app/rank_chart.h"
#include "support/gbk.h"
#include "wait_until.h"

namespace shuhai::gui {
namespace {

using testing::G;

// Checks the history's widgets without the main window: each test fills a model, panel or chart
// directly, acts on it and reads back what it shows. The two rankings here are GBK bytes, as the
// models hold them, and most tests go from the first to the second to see what a refill does.
// Filter and markers sit on top of the entry model, so several checks read the model again to
// prove its entries stayed the same. The find panel gets its answers from the test, which can
// therefore deliver them out of order.
const BookList kBefore = { G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】"), G("【仙侠】『仙逆』 作者:【耳根】"),
    G("【都市】『重生之路』   作者:【某人】") };
// Against the ranking before, 仙逆 goes from 2 to 1, 大唐 is new, 斗破苍穹 goes from 1 to 3 and 重生之路 is
// gone. That is one book for each kind of movement.
const BookList kAfter = { G("【仙侠】『仙逆』 作者:【耳根】"), G("【历史】『大唐』   作者:【甲】"),
    G("【玄幻】『斗破苍穹』   作者:【天蚕土豆】") };

// Captions of the window's pages: one site has a page here, the other has none.
QString SiteCaptions(const std::string& siteKey)
{
    // A key without a page comes back unchanged, so a hit from such a site still has a name to
    // show.
    return siteKey == "xs520" ? QStringLiteral("小说520") : QString::fromStdString(siteKey);
}

// Repaints at once instead of waiting for the event loop, so the picture holds the markers just
// set. It takes the viewport alone, without the frame.
QImage Render(QListView& view)
{
    view.viewport()->repaint();
    return view.viewport()->grab().toImage();
}

TEST(MovementDelegate, MarkersAtTheRightEdgeLeaveTheEntriesAlone)
{
    EntryListModel model;
    model.SetEntries(kAfter);
    QListView view;
    view.resize(400, 120);
    view.setModel(&model);
    // The view doesn't own its delegate. Declared last, the delegate goes first, while the model
    // it was built on is still there.
    MovementDelegate delegate(&model);
    view.setItemDelegate(&delegate);
    view.show();
    const QImage plain = Render(view);

    delegate.SetMovement(CompareRankings(kBefore, kAfter));
    EXPECT_EQ(delegate.MarkerAt(0), QStringLiteral("↑1"));
    EXPECT_EQ(delegate.MarkerAt(1), QStringLiteral("新"));
    EXPECT_EQ(delegate.MarkerAt(2), QStringLiteral("↓2"));
    EXPECT_EQ(delegate.Summary(), QStringLiteral("新上榜 1 · 上升 1 · 下降 1 · 跌出 1"));
    EXPECT_EQ(delegate.DroppedText(), QStringLiteral("【都市】『重生之路』   作者:【某人】"));
    const QImage marked = Render(view);
    // The strips compared below are cut by the plain picture's width, so both pictures must have
    // the same size.
    ASSERT_EQ(marked.size(), plain.size());
    // The left half, where the entry text is, is painted as before; the right edge is not.
    const QRect left(0, 0, plain.width() / 2, plain.height());
    // The last 40 pixel columns, where the markers are painted.
    const QRect edge(plain.width() - 40, 0, 40, plain.height());
    EXPECT_EQ(marked.copy(left), plain.copy(left));
    EXPECT_NE(marked.copy(edge), plain.copy(edge));
    for (int row = 0; row < 3; ++row) {
        // This role gives the stored GBK bytes and the default role the decoded text; neither may
        // pick up a marker.
        EXPECT_EQ(model.index(row).data(EntryListModel::kBytesRole).toByteArray().toStdString(), kAfter[row]);
        EXPECT_EQ(model.index(row).data().toString().toStdString(), GbkToUtf8(kAfter[row]));
    }

    QSignalSpy changed(&delegate, &MovementDelegate::MovementChanged);
    model.SetEntries(kBefore); // refilled: the markers belong to the old rows
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(delegate.MarkerAt(0), QString());
    EXPECT_EQ(delegate.Summary(), QString());
}

TEST(MovementDelegate, AFollowedBookIsKnownByItsRowsFields)
{
    const BookList texts = { G("1. 斗破苍穹 / 天蚕土豆"), G("2. 仙逆 / 耳根") };
    EntryFields fields(std::make_shared<const FieldNames>(FieldNames { "title", "author" }));
    for (const std::string& text : texts) {
        const std::string_view t = text;
        const size_t slash = t.find(" / ");
        // In the first text "1. " fills bytes 0 to 2 and the title's four characters take 8 bytes
        // in GBK, so slash is 11. The title is then substr(3, 8) and the author starts at 14. The
        // search for " / " can't hit the middle of a character, as no GBK trail byte is a space.
        const std::string_view values[] = { t.substr(3, slash - 3), t.substr(slash + 3) };
        fields.Add(t, values);
    }
    EntryListModel model;
    MovementDelegate delegate(&model);
    // Set before there are rows: the test is asked again when entries or fields arrive, and it
    // compares GBK bytes with GBK bytes.
    delegate.SetFollowed([](const BookFields& book) { return book.title == G("仙逆") && book.author == G("耳根"); });
    model.SetEntries(texts); // no fields yet: the texts show no title
    EXPECT_FALSE(delegate.FollowedAt(model.index(1)));
    model.SetFields(fields);
    EXPECT_TRUE(delegate.FollowedAt(model.index(1)));
    EXPECT_FALSE(delegate.FollowedAt(model.index(0)));
}

TEST(ListFilter, NarrowsTheShownRowsLiveAndFollowsARefill)
{
    EntryListModel model;
    model.SetEntries(kBefore);
    ListFilterProxy proxy;
    proxy.setSourceModel(&model);
    ListFilterBox box(&proxy);

    box.setText(QStringLiteral("耳根"));
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.mapToSource(proxy.index(0, 0)).row(), 1);
    // The words stand in different fields of the first row and not side by side, so the row is
    // found by its words and not by the whole phrase.
    box.setText(QStringLiteral("玄幻 土豆"));
    EXPECT_EQ(proxy.rowCount(), 1);
    box.setText(QStringLiteral("作者")); // a label, in every text but in no field
    EXPECT_EQ(proxy.rowCount(), 0);
    box.setText(QStringLiteral("大唐"));
    EXPECT_EQ(proxy.rowCount(), 0);
    model.SetEntries(kAfter); // the new rows are searched, not the old ones
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.index(0, 0).data(EntryListModel::kBytesRole).toByteArray().toStdString(), kAfter[1]);
    box.clear();
    EXPECT_EQ(proxy.rowCount(), 3);
    // Filtering happens in the proxy; the model keeps its full list and order throughout.
    EXPECT_EQ(model.Entries(), kAfter);

    // The fields the rows came with are searched, also one their text does not show.
    EntryFields fields(std::make_shared<const FieldNames>(FieldNames { "title", "chapter" }));
    const std::string chapter = G("退婚");
    for (size_t i = 0; i < kAfter.size(); ++i) {
        // The first field is just the text's first two characters, 4 bytes in GBK. The chapter is
        // given to row 2 alone and the other rows have none, so a hit on 退婚 can come from nowhere
        // but that field.
        const std::optional<std::string_view> values[] = { std::string_view(kAfter[i]).substr(0, 4),
            i == 2 ? std::optional<std::string_view>(chapter) : std::nullopt };
        fields.Add(kAfter[i], values);
    }
    model.SetEntries(kAfter, fields);
    box.setText(QStringLiteral("退婚"));
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.mapToSource(proxy.index(0, 0)).row(), 2);
}

TEST(ListFilter, TheClearButtonComesWithTheTextAndEmptiesTheBox)
{
    EntryListModel model;
    model.SetEntries(kBefore);
    ListFilterProxy proxy;
    proxy.setSourceModel(&model);
    QWidget window;
    // The window owns the box and is declared after the proxy, so the box is gone before the proxy
    // it filters.
    auto* box = new ListFilterBox(&proxy, &window);
    box->resize(300, box->sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto shownButton = [box] {
        for (QToolButton* button : box->findChildren<QToolButton*>())
            if (button->isVisible())
                return button;
        // The cast gives both returns the same type, without which the lambda's return type can't
        // be deduced.
        return static_cast<QToolButton*>(nullptr);
    };
    EXPECT_EQ(shownButton(), nullptr);

    box->insert(QStringLiteral("耳根")); // typed
    ASSERT_EQ(proxy.rowCount(), 1);
    // The button need not be visible as soon as the text changes, so its coming is awaited before
    // the click.
    ASSERT_TRUE(testing::WaitUntil([&] { return shownButton() != nullptr; }));
    QToolButton* clear = shownButton();
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(proxy.rowCount(), 3);
    // Typed again, the box offers the button again.
    box->insert(QStringLiteral("土豆"));
    EXPECT_EQ(proxy.rowCount(), 1);
    EXPECT_TRUE(testing::WaitUntil([&] { return shownButton() != nullptr; }));
}

TEST(FindPanel, ShowsEveryHitOfTheNewestSearchAndOpensTheChosenList)
{
    // The stand-in answers when the test says so, as the history's thread would.
    std::vector<std::pair<std::string, FindPanel::Found>> asked;
    FindPanel panel(
        [&asked](const std::string& text, FindPanel::Found found) { asked.emplace_back(text, found); }, SiteCaptions);
    QSignalSpy chosen(&panel, &FindPanel::HitChosen);
    panel.SearchFor(QStringLiteral("旧"));
    panel.SearchFor(QStringLiteral(" 仙逆 "));
    ASSERT_EQ(asked.size(), 2u);
    // The blanks around the text are cut off. The question goes out as UTF-8, while list names and
    // entries in the hits are GBK.
    EXPECT_EQ(asked[1].first, "仙逆");
    EXPECT_TRUE(panel.Searching());
    QTableWidget* table = panel.table();
    // The newer search is answered first, which ends the searching state although the older one is
    // still open.
    asked[1].second({ { "xs520", G("总点击榜"), 1, 1'700'000'000, kBefore[1] },
        { "xs8", G("周点击榜"), 4, 1'700'003'600, kBefore[1] } });
    EXPECT_FALSE(panel.Searching());
    asked[0].second({ { "xs8", G("旧榜"), 9, 1'600'000'000, kBefore[0] } }); // too late: not shown
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("小说520"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("xs8")); // a site without a caption
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("总点击榜"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("4"));
    // Both sides go through FormatTime, so the check holds in any time zone.
    EXPECT_EQ(table->item(1, 3)->text().toStdString(), FormatTime(1'700'003'600));
    EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("【仙侠】『仙逆』 作者:【耳根】"));

    emit table->cellDoubleClicked(1, 0);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("xs8"));
    // The signal hands on the list name and the entry as GBK bytes, not as the text in the table.
    EXPECT_EQ(chosen[0][1].toByteArray().toStdString(), G("周点击榜"));
    EXPECT_EQ(chosen[0][2].toByteArray().toStdString(), kBefore[1]);

    // An empty field asks nothing and shows nothing.
    panel.SearchFor(QString());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_FALSE(panel.Searching());
}

TEST(RankChart, OneLineAListWithRankOneAtTheTopOverTheSpanOfItsPoints)
{
    RankChart chart(SiteCaptions);
    chart.SetTrend(QStringLiteral("仙逆"),
        { { 1'700'000'000, "xs520", G("总点击榜"), 2 }, { 1'700'003'600, "xs520", G("总点击榜"), 1 },
            { 1'700'003'600, "xs8", G("周点击榜"), 7 } });
    const auto series = chart.chart()->series();
    // Three points make two lines: the two from xs520 share one list, and xs8 has its own.
    ASSERT_EQ(series.size(), 2);
    auto* first = qobject_cast<QLineSeries*>(series[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), QStringLiteral("小说520 总点击榜"));
    ASSERT_EQ(first->count(), 2);
    EXPECT_EQ(first->at(1).y(), 1);
    const auto ranks = chart.chart()->axes(Qt::Vertical);
    ASSERT_EQ(ranks.size(), 1);
    // A reversed axis puts the smallest number, rank 1, at the top.
    EXPECT_TRUE(qobject_cast<QValueAxis*>(ranks[0])->isReverse());
    EXPECT_EQ(ranks[0]->titleText(), QStringLiteral("排名"));
    // The hour between the points fills nearly all of the time axis.
    const auto times = chart.chart()->axes(Qt::Horizontal);
    ASSERT_EQ(times.size(), 1);
    const auto* time = qobject_cast<QDateTimeAxis*>(times[0]);
    ASSERT_NE(time, nullptr);
    const qint64 shown = time->min().msecsTo(time->max());
    EXPECT_LE(time->min().toSecsSinceEpoch(), 1'700'000'000);
    EXPECT_GE(time->max().toSecsSinceEpoch(), 1'700'003'600);
    // The points are 3,600,000 ms apart, and 12/10 of that is 4,320,000 ms. The axis may thus add
    // at most 12 minutes of margin to the hour.
    EXPECT_LE(shown, 3'600'000 * 12 / 10) << shown;

    chart.SetTrend(QStringLiteral("一点"), { { 1'700'000'000, "xs520", G("总点击榜"), 3 } });
    // The axis is fetched again, so nothing depends on the one from the earlier trend still being
    // there.
    const auto* single = qobject_cast<QDateTimeAxis*>(chart.chart()->axes(Qt::Horizontal)[0]);
    EXPECT_LT(single->min(), single->max()); // one time still has a span to stand in
    chart.SetTrend(QStringLiteral("空"), {}); // a book never listed draws an empty chart
    EXPECT_TRUE(chart.chart()->series().isEmpty());
}

} // namespace
} // namespace shuhai::gui

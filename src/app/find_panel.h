// "在所有榜单中查找": a search field over the newest snapshot of every list and a table
// of where the book stands, with its rank and the time; double-click opens that list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "history/history.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace shuhai::gui {

class FindPanel final : public QWidget {
    Q_OBJECT

public:
    // `search` looks up a UTF-8 text (History::Find off the window's thread, or a
    // stand-in in tests) and hands its hits to `found` on the window's thread, at once
    // or later; the panel says "查找中…" meanwhile.
    using Found = std::function<void(std::vector<FindHit> hits)>;
    using Search = std::function<void(const std::string& utf8Text, Found found)>;

    // The caption a site is shown by (its key for a site the window has no page of).
    using SiteCaption = std::function<QString(const std::string& siteKey)>;

    FindPanel(Search search, SiteCaption caption, QWidget* parent = nullptr);

    // Fills the field with `text` and searches at once.
    void SearchFor(const QString& text);
    const std::vector<FindHit>& Hits() const { return hits_; }
    bool Searching() const;
    QTableWidget* table() const { return table_; }

signals:
    // A double-clicked hit: its site key, list name and entry (GBK bytes), and where it
    // is in Hits().
    void HitChosen(const QString& siteKey, const QByteArray& listName, const QByteArray& entry, int hit);

private:
    void Run();
    void Show(std::vector<FindHit> hits);

    Search search_;
    SiteCaption caption_;
    QLineEdit* field_;
    QTableWidget* table_;
    QLabel* state_;
    std::vector<FindHit> hits_;
    uint64_t searches_ = 0; // the hits of an older search are not shown
};

} // namespace shuhai::gui

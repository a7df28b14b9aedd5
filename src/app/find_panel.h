// "在所有榜单中查找": a search field over the newest snapshot of every list and a table
// of where the book stands, with its rank and the time; double-click opens that list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "history/history.h"

class QLineEdit;
class QTableWidget;

namespace shuhai::gui {

class FindPanel final : public QWidget {
    Q_OBJECT

public:
    // `search` gives the hits of a UTF-8 text (History::Find, or a stand-in in tests).
    using Search = std::function<std::vector<FindHit>(const std::string& utf8Text)>;

    explicit FindPanel(Search search, QWidget* parent = nullptr);

    // Fills the field with `text` and searches at once.
    void SearchFor(const QString& text);
    const std::vector<FindHit>& Hits() const { return hits_; }
    QTableWidget* table() const { return table_; }

signals:
    // The list of a double-clicked hit: site key and list name (GBK bytes).
    void ListChosen(const QString& siteKey, const QByteArray& listName);

private:
    void Run();
    void Show(std::vector<FindHit> hits);

    Search search_;
    QLineEdit* field_;
    QTableWidget* table_;
    std::vector<FindHit> hits_;
};

} // namespace shuhai::gui

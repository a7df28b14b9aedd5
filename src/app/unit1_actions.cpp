// The book actions of the popup menus and the search page's buttons.
#include "app/unit1.h"

namespace shuhai::gui {

void TForm1::InitSearchEngines()
{
    // Fills the search-engine table of the search page; to be written with the search page.
}

void TForm1::N2Click(QObject*)
{
    // Sends the title in Memo2 to the novel reader; to be written with the book actions.
}

void TForm1::N4Click(QObject*)
{
    // Title to the clipboard (Tag 2) or a shop search (Tag 0); to be written with the book actions.
}

void TForm1::N6Click(QObject*)
{
    // Selects and copies Memo2's whole text; to be written with the book actions.
}

void TForm1::Memo2DblClick(QObject*)
{
    // Selects Memo2's whole text; to be written with the book actions.
}

void TForm1::Button1Click(QObject*)
{
    // Opens the ticked search engines; to be written with the search page.
}

void TForm1::Button2Click(QObject*)
{
    // Opens the promoted book's page; to be written with the book actions.
}

void TForm1::Button3Click(QObject*)
{
    // Opens the forum's front page; to be written with the book actions.
}

} // namespace shuhai::gui

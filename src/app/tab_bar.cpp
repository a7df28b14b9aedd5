// Tight tabs for the page control.
#include "app/tab_bar.h"

#include <algorithm>

#include <QFontMetrics>
#include <QProxyStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>

namespace shuhai::gui {
namespace {

// The style of the tab bar with the space beside each caption set by the font.
class TightTabStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace && widget != nullptr)
            return std::max(8, QFontMetrics(widget->font()).height() / 2 + 2);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void UseTightTabs(QTabWidget* pages)
{
    QTabBar* bar = pages->tabBar();
    auto* style = new TightTabStyle;
    style->setParent(bar);
    bar->setStyle(style);
    pages->setElideMode(Qt::ElideNone);
    pages->setUsesScrollButtons(true);
}

int WidthForAllTabs(const QTabWidget* pages)
{
    // The bar's size hint spans every tab at its full size.
    const int width = pages->tabBar()->sizeHint().width();
    // The tab bar starts a little in from the page control's edge.
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(pages);
    const int margin = pages->style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &frame, pages);
    return width + 2 * std::max(margin, 2);
}

} // namespace shuhai::gui

#include "main/TargetView.h"

#include "main/TopBar.h"
#include "main/widgets/TPictureView.h"
#include "view/TargetOverlay.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QToolTip>

namespace palcut::main {

TargetView::TargetView(const Controls& controls, const doc::TargetPreview& preview, QObject* parent)
    : QObject(parent), c_(controls), preview_(preview)
{
    c_.picture->installEventFilter(this);
    c_.frame->installEventFilter(this);
}

void TargetView::show()
{
    c_.save->setVisible(preview_.active());
    c_.bar->showTarget(QString::fromStdString(preview_.summary()), QString::fromStdString(preview_.summaryTip()));
    if (!preview_.active()) {
        c_.picture->setTargetMarks({});
        return;
    }
    c_.picture->setTargetMarks(
        view::targetMarks(preview_.target(), preview_.origin(), preview_.conversion(), preview_.brokenTile()));
}

bool TargetView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !preview_.active())
        return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const core::Point pixel = c_.picture->pixelUnder(static_cast<QWidget*>(watched), help->pos());
    const QString tip = QString::fromStdString(preview_.tileTip(pixel));
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, static_cast<QWidget*>(watched));
    return true;
}

}  // namespace palcut::main

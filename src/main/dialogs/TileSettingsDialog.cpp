#include "main/dialogs/TileSettingsDialog.h"

#include "core/targets/TargetGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <string_view>

namespace palcut::main {

namespace {

constexpr int Largest = 1 << 24;

QSpinBox* numberBox(int minimum, int value)
{
    auto* box = new QSpinBox;
    box->setRange(minimum, Largest);
    box->setValue(value);
    return box;
}

// Two boxes side by side with a word between them: "16 × 16", "0 , 0".
QWidget* pair(QSpinBox* first, const QString& between, QSpinBox* second)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(new QLabel(between));
    layout->addWidget(second);
    return row;
}

}  // namespace

TileSettingsDialog::TileSettingsDialog(const core::TileSettings& settings, QWidget* parent)
    : QDialog(parent),
      target_(new QComboBox),
      ownLayout_(settings.layout),
      tileWidth_(numberBox(1, settings.layout.width)),
      tileHeight_(numberBox(1, settings.layout.height)),
      offsetX_(numberBox(0, settings.layout.offset.x)),
      offsetY_(numberBox(0, settings.layout.offset.y)),
      spacingX_(numberBox(0, settings.layout.spacing.x)),
      spacingY_(numberBox(0, settings.layout.spacing.y)),
      shown_(new QCheckBox(QStringLiteral("Show the tile grid and snap the frame to it"))),
      skipRepeats_(new QCheckBox(QStringLiteral("Save Tiles leaves out repeated tiles")))
{
    const auto text = [](std::string_view name) { return QString::fromUtf8(name.data(), qsizetype(name.size())); };
    target_->addItem(QStringLiteral("None"), QString());
    for (const core::Target* target : core::gridTargets())
        target_->addItem(QStringLiteral("%1 (%2)").arg(text(target->name), text(target->hardware)), text(target->name));
    target_->setCurrentIndex(std::max(0, target_->findData(QString::fromStdString(settings.target))));
    showTarget();
    connect(target_, &QComboBox::currentIndexChanged, this, [this] { showTarget(); });
    shown_->setChecked(settings.shown);
    skipRepeats_->setChecked(settings.skipRepeats);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Target"), target_);
    form->addRow(QStringLiteral("Tile size (W × H)"), pair(tileWidth_, QStringLiteral("×"), tileHeight_));
    form->addRow(QStringLiteral("Offset (X, Y)"), pair(offsetX_, QStringLiteral(","), offsetY_));
    form->addRow(QStringLiteral("Spacing (X, Y)"), pair(spacingX_, QStringLiteral(","), spacingY_));
    form->addRow(shown_);
    form->addRow(skipRepeats_);
    form->addRow(buttons);
}

void TileSettingsDialog::showTarget()
{
    const bool none = target_->currentData().toString().isEmpty();
    core::TileSettings asked;
    asked.target = target_->currentData().toString().toStdString();
    const core::TileLayout shown = none ? ownLayout_ : core::onTargetGrid(asked).layout;
    // Leaving "None", the boxes keep what they held for coming back to it.
    if (!none && tileWidth_->isEnabled())
        ownLayout_ = settings().layout;
    tileWidth_->setValue(shown.width);
    tileHeight_->setValue(shown.height);
    offsetX_->setValue(shown.offset.x);
    offsetY_->setValue(shown.offset.y);
    spacingX_->setValue(shown.spacing.x);
    spacingY_->setValue(shown.spacing.y);
    for (QSpinBox* box : {tileWidth_, tileHeight_, offsetX_, offsetY_, spacingX_, spacingY_})
        box->setEnabled(none);
}

core::TileSettings TileSettingsDialog::settings() const
{
    return {{tileWidth_->value(),
             tileHeight_->value(),
             {offsetX_->value(), offsetY_->value()},
             {spacingX_->value(), spacingY_->value()}},
            shown_->isChecked(),
            skipRepeats_->isChecked(),
            target_->currentData().toString().toStdString()};
}

}  // namespace palcut::main

#include "main/dialogs/FindSpritesDialog.h"

#include "core/sprites/Background.h"
#include "main/widgets/TPaletteView.h"
#include "view/PaletteGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace palcut::main {

namespace {

constexpr int Largest = 1 << 24;

QSpinBox* numberBox(const char* name, int minimum, int maximum, int value)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return row;
}

}  // namespace

FindSpritesDialog::FindSpritesDialog(const SpriteSearchShown& shown, QWidget* parent)
    : QDialog(parent),
      shown_(shown),
      background_(numberBox("background", 0, core::PaletteSize - 1, shown.search.background)),
      palette_(new TPaletteView),
      colour_(new QLabel),
      minWidth_(numberBox("minWidth", 1, Largest, shown.search.minWidth)),
      minHeight_(numberBox("minHeight", 1, Largest, shown.search.minHeight)),
      merge_(numberBox("merge", 0, Largest, shown.search.mergeDistance)),
      insideFrame_(new QCheckBox(QStringLiteral("Inside the frame only"))),
      replace_(new QRadioButton(QStringLiteral("Replace the list"))),
      add_(new QRadioButton(QStringLiteral("Add to it"))),
      update_(new QRadioButton(QStringLiteral("Update the regions")))
{
    palette_->setObjectName(QStringLiteral("palette"));
    colour_->setObjectName(QStringLiteral("colour"));
    insideFrame_->setObjectName(QStringLiteral("insideFrame"));
    replace_->setObjectName(QStringLiteral("replace"));
    add_->setObjectName(QStringLiteral("add"));
    update_->setObjectName(QStringLiteral("update"));
    update_->setToolTip(QStringLiteral("Match the sprites found to the regions: each keeps its name and pivot, "
                                       "a moved sprite's region follows it, new sprites become new regions"));

    palette_->setFixedSize(view::GridSide, view::GridSide);
    connect(palette_, &TPaletteView::cellClicked, background_, &QSpinBox::setValue);
    connect(background_, &QSpinBox::valueChanged, this, &FindSpritesDialog::showBackground);
    showBackground(background_->value());

    // Without a frame there is nothing to look inside.
    const bool frame = !shown.frame.empty();
    insideFrame_->setEnabled(frame);
    insideFrame_->setChecked(frame && shown.search.area.has_value());
    replace_->setChecked(true);
    // One choice of the three, though they lie on two rows.
    auto* found = new QButtonGroup(this);
    for (QRadioButton* button : {replace_, add_, update_})
        found->addButton(button);
    connect(update_, &QRadioButton::toggled, this, [this, frame](bool on) { insideFrame_->setEnabled(frame && !on); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The palette grid beside the settings rather than above them, so that
    // the dialog stays lower than a screen at twice the scale is high.
    auto* grid = new QVBoxLayout;
    grid->addWidget(palette_);
    grid->addWidget(new QLabel(QStringLiteral("Click a colour to make it the background.\n"
                                              "Circles mark every entry that counts\nas background.")));
    grid->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Background entry"), row({background_, colour_}));
    form->addRow(QStringLiteral("Minimum size (W × H)"), row({minWidth_, new QLabel(QStringLiteral("×")), minHeight_}));
    form->addRow(QStringLiteral("Merge distance"), row({merge_, new QLabel(QStringLiteral("pixels"))}));
    form->addRow(insideFrame_);
    form->addRow(QStringLiteral("Sprites found"), row({replace_, add_}));
    if (shown.regions) {
        form->addRow(QString(), update_);
    } else {
        update_->setParent(this);
        update_->hide();
    }
    auto* columns = new QHBoxLayout;
    columns->addLayout(grid);
    columns->addLayout(form);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(columns);
    whole->addStretch();
    whole->addWidget(buttons);
}

void FindSpritesDialog::showBackground(int entry)
{
    const core::PaletteEntry& e = shown_.palette[std::size_t(entry)];
    const QColor colour(e.peRed, e.peGreen, e.peBlue, core::opacityOf(shown_.alpha, std::size_t(entry)));
    QPixmap swatch(view::CellSize, view::CellSize);
    swatch.fill(colour);
    colour_->setPixmap(swatch);
    colour_->setToolTip(colour.name(QColor::HexArgb));
    palette_->showPalette(shown_.palette, core::backgroundEntries(shown_.palette, shown_.alpha, entry),
                          core::WrittenPalette{}, shown_.alpha);
}

SpriteSearchChoice FindSpritesDialog::choice() const
{
    core::SpriteSearch search;
    search.background = background_->value();
    search.minWidth = minWidth_->value();
    search.minHeight = minHeight_->value();
    search.mergeDistance = merge_->value();
    if (insideFrame_->isEnabled() && insideFrame_->isChecked())
        search.area = shown_.frame;
    const bool update = shown_.regions && update_->isChecked();
    return {search, replace_->isChecked(), update};
}

}  // namespace palcut::main

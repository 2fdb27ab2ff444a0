#include "main/dialogs/FindSpritesDialog.h"
#include "main/dialogs/QtDialogs.h"
#include "main/widgets/TPaletteView.h"
#include "view/PaletteGrid.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using palcut::core::Rect;
using palcut::core::SpriteSearch;
using palcut::main::FindSpritesDialog;
using palcut::main::SpriteSearchChoice;
using palcut::main::SpriteSearchShown;

namespace {

// A palette of distinct colours, entry 9 half transparent.
SpriteSearchShown shownWith(const SpriteSearch& search, Rect frame)
{
    SpriteSearchShown shown{search, {}, std::vector<std::uint8_t>(10, 255), frame};
    for (int i = 0; i < palcut::core::PaletteSize; ++i)
        shown.palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7 % 251), 0};
    shown.alpha[9] = 128;
    return shown;
}

template <class Widget>
Widget* child(const QDialog& dialog, const char* name)
{
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr)
        qFatal("no %s in the dialog", name);
    return widget;
}

QColor swatchColour(const QDialog& dialog)
{
    return child<QLabel>(dialog, "colour")->pixmap().toImage().pixelColor(2, 2);
}

// Presses a button of the modal dialog that `run` shows, once it shows.
template <class Run>
auto answerModal(QDialogButtonBox::StandardButton button, Run&& run)
{
    QTimer::singleShot(0, [button] {
        auto* box = QApplication::activeModalWidget()->findChild<QDialogButtonBox*>();
        QVERIFY(box != nullptr);
        box->button(button)->click();
    });
    return run();
}

}  // namespace

class FindSpritesDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheSearchItStartsFrom();
    void aClickOnThePaletteChoosesTheBackground();
    void circlesMarkEveryEntryCountedAsBackground();
    void withoutAFrameOnlyTheWholePictureIsSearched();
    void okGivesTheChoiceAndCancelNothing();
    void updatingIsOfferedWhereThereAreRegions();
};

void FindSpritesDialogTest::showsTheSearchItStartsFrom()
{
    const Rect frame{4, 5, 30, 20};
    const SpriteSearch search{7, 3, 2, 4, Rect{1, 1, 8, 8}};
    FindSpritesDialog dialog(shownWith(search, frame));
    QCOMPARE(child<QSpinBox>(dialog, "background")->value(), 7);
    QCOMPARE(child<QSpinBox>(dialog, "minWidth")->value(), 3);
    QCOMPARE(child<QSpinBox>(dialog, "minHeight")->value(), 2);
    QCOMPARE(child<QSpinBox>(dialog, "merge")->value(), 4);
    QVERIFY(child<QCheckBox>(dialog, "insideFrame")->isEnabled());
    QVERIFY(child<QCheckBox>(dialog, "insideFrame")->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "replace")->isChecked());
    QCOMPARE(swatchColour(dialog), QColor(7, 248, 49));

    // The area searched is the frame as it is now, not the last search's.
    const SpriteSearchChoice choice = dialog.choice();
    QCOMPARE(choice.search.background, 7);
    QCOMPARE(choice.search.minWidth, 3);
    QCOMPARE(choice.search.minHeight, 2);
    QCOMPARE(choice.search.mergeDistance, 4);
    QVERIFY(choice.search.area == frame);
    QVERIFY(choice.replace);

    // A search over the whole picture starts with the frame unticked; the
    // default search is the default of the dialog.
    FindSpritesDialog whole(shownWith(SpriteSearch{}, frame));
    QVERIFY(!child<QCheckBox>(whole, "insideFrame")->isChecked());
    const SpriteSearch fresh = whole.choice().search;
    QCOMPARE(fresh.background, 0);
    QCOMPARE(fresh.minWidth, 1);
    QCOMPARE(fresh.minHeight, 1);
    QCOMPARE(fresh.mergeDistance, 0);
    QVERIFY(!fresh.area);
}

void FindSpritesDialogTest::aClickOnThePaletteChoosesTheBackground()
{
    FindSpritesDialog dialog(shownWith(SpriteSearch{}, Rect{}));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* palette = child<palcut::main::TPaletteView>(dialog, "palette");
    // The grid shows the sheet's palette.
    QCOMPARE(palette->image().pixelColor(palcut::view::cellRect(37).left + 8, palcut::view::cellRect(37).top + 8),
             QColor(37, 218, 8));
    for (const int index : {37, 255, 9}) {
        const palcut::view::CellRect cell = palcut::view::cellRect(index);
        QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 9));
        QCOMPARE(child<QSpinBox>(dialog, "background")->value(), index);
        QCOMPARE(dialog.choice().search.background, index);
    }
    // The chosen colour shows with its opacity (stored premultiplied, so
    // named exactly by the tip).
    QCOMPARE(swatchColour(dialog).alpha(), 128);
    QCOMPARE(child<QLabel>(dialog, "colour")->toolTip(), QStringLiteral("#8009f63f"));
    // A right click is the palette's menu, not a choice.
    const palcut::view::CellRect other = palcut::view::cellRect(100);
    QTest::mouseClick(palette, Qt::RightButton, {}, QPoint(other.left + 5, other.top + 5));
    QCOMPARE(child<QSpinBox>(dialog, "background")->value(), 9);
    // Typed, the entry shows its colour too.
    child<QSpinBox>(dialog, "background")->setValue(200);
    QCOMPARE(swatchColour(dialog), QColor(200, 55, 145));
}

void FindSpritesDialogTest::circlesMarkEveryEntryCountedAsBackground()
{
    SpriteSearchShown shown = shownWith(SpriteSearch{}, Rect{});
    shown.palette[200] = shown.palette[37];
    FindSpritesDialog dialog(shown);
    const auto* palette = child<palcut::main::TPaletteView>(dialog, "palette");
    const auto cellOf = [](const QImage& grid, int index) {
        const palcut::view::CellRect cell = palcut::view::cellRect(index);
        return grid.copy(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
    };
    child<QSpinBox>(dialog, "background")->setValue(255);
    const QImage before = palette->image();
    child<QSpinBox>(dialog, "background")->setValue(37);
    const QImage after = palette->image();
    QVERIFY(cellOf(after, 37) != cellOf(before, 37));
    QVERIFY2(cellOf(after, 200) != cellOf(before, 200), "the same colour counts as background too");
    QVERIFY(cellOf(after, 255) != cellOf(before, 255));
    QCOMPARE(cellOf(after, 36), cellOf(before, 36));
}

void FindSpritesDialogTest::withoutAFrameOnlyTheWholePictureIsSearched()
{
    FindSpritesDialog dialog(shownWith(SpriteSearch{0, 1, 1, 0, Rect{1, 1, 8, 8}}, Rect{3, 3, 0, 0}));
    auto* inside = child<QCheckBox>(dialog, "insideFrame");
    QVERIFY(!inside->isEnabled());
    QVERIFY(!inside->isChecked());
    QVERIFY(!dialog.choice().search.area);
}

void FindSpritesDialogTest::okGivesTheChoiceAndCancelNothing()
{
    palcut::main::QtDialogs dialogs(QStringLiteral("Palcut"));
    const SpriteSearchShown shown = shownWith(SpriteSearch{5, 2, 2, 1, std::nullopt}, Rect{0, 0, 10, 10});
    QVERIFY(!answerModal(QDialogButtonBox::Cancel, [&] { return dialogs.findSprites(shown); }));

    QTimer::singleShot(0, [] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        modal->findChild<QRadioButton*>(QStringLiteral("add"))->setChecked(true);
        modal->findChild<QCheckBox*>(QStringLiteral("insideFrame"))->setChecked(true);
        modal->findChild<QSpinBox*>(QStringLiteral("merge"))->setValue(6);
    });
    const std::optional<SpriteSearchChoice> chosen =
        answerModal(QDialogButtonBox::Ok, [&] { return dialogs.findSprites(shown); });
    QVERIFY(chosen);
    QCOMPARE(chosen->search.background, 5);
    QCOMPARE(chosen->search.minWidth, 2);
    QCOMPARE(chosen->search.mergeDistance, 6);
    QVERIFY(chosen->search.area == (Rect{0, 0, 10, 10}));
    QVERIFY(!chosen->replace);
}

void FindSpritesDialogTest::updatingIsOfferedWhereThereAreRegions()
{
    SpriteSearchShown shown = shownWith(SpriteSearch{0, 1, 1, 0, Rect{1, 1, 8, 8}}, Rect{1, 1, 8, 8});
    {
        FindSpritesDialog none(shown);
        none.show();
        QVERIFY(!child<QRadioButton>(none, "update")->isVisible());
        QVERIFY(!none.choice().update);
    }
    shown.regions = true;
    FindSpritesDialog dialog(shown);
    dialog.show();
    auto* update = child<QRadioButton>(dialog, "update");
    QVERIFY(update->isVisible());
    QVERIFY(!update->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "replace")->isChecked());
    // One choice of the three; an update looks at the whole picture.
    update->click();
    QVERIFY(!child<QRadioButton>(dialog, "replace")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "insideFrame")->isEnabled());
    const SpriteSearchChoice choice = dialog.choice();
    QVERIFY(choice.update);
    QVERIFY(!choice.search.area);
    child<QRadioButton>(dialog, "add")->click();
    QVERIFY(!update->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "insideFrame")->isEnabled());
    QVERIFY(!dialog.choice().update);
}

QTEST_MAIN(FindSpritesDialogTest)
#include "FindSpritesDialogTest.moc"

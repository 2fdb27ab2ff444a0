#pragma once

#include "FormControls.h"
#include "TestPictures.h"

#include "core/Geometry.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

// The picture most window tests load: every pixel a colour of its own
// neighbourhood, none of them white.
inline int patternIndex(int x, int y)
{
    return (x * 3 + y * 5) % 250;
}

inline QRgb pictureColor(int x, int y)
{
    return pictures::rgbOf(pictures::distinctPalette()[patternIndex(x, y)]);
}

// A shown window with a picture loaded, driven by the mouse and the keys as a
// user drives it: every event goes through the window. It is read through its
// sheet and its controls.
struct WindowFixture {
    QTemporaryDir dir;
    palcut::main::TMainForm form{fakeDialogs()};
    FormControls ui{form};
    QSignalSpy analyses{&form, &palcut::main::TMainForm::selectionAnalysed};

    explicit WindowFixture(QSize picture = {300, 200})
    {
        fakeDialogs().clear();
        form.show();
        if (!picture.isEmpty()) {
            pictures::save(
                pictures::eightBit(picture.width(), picture.height(), pictures::distinctPalette(), patternIndex),
                dir.filePath("sheet.bmp"));
            pictures::loadThroughWindow(form, dir.filePath("sheet.bmp"));
        }
        analyses.clear();
    }
    bool ready()
    {
        form.activateWindow();
        return dir.isValid() && QTest::qWaitForWindowActive(&form) && fakeDialogs().errors.isEmpty();
    }

    QWindow* window() { return form.windowHandle(); }
    palcut::core::Rect frame() const { return form.sheet().frame(); }
    QString pictureName() const { return QFile::decodeName(form.sheet().fileName().c_str()); }
    // Frames `r` as the keys leave a frame, and analyses it.
    void select(palcut::core::Rect r)
    {
        form.placeFrame(r);
        form.analyseFrame();
    }

    // The middle of a picture pixel as a point of the window, wherever the view
    // is scrolled and at any zoom.
    QPoint at(QPoint picture)
    {
        const int z = form.zoom();
        return ui.SourceImage->mapTo(&form, QPoint(picture.x() * z + z / 2, picture.y() * z + z / 2));
    }

    void press(Qt::MouseButton button, QPoint picture) { QTest::mousePress(window(), button, {}, at(picture)); }
    void move(QPoint picture) { QTest::mouseMove(window(), at(picture)); }
    void release(Qt::MouseButton button, QPoint picture) { QTest::mouseRelease(window(), button, {}, at(picture)); }
    void band(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        press(button, from);
        move(to);
        release(button, to);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::simulateEvent(window(), true, key, modifiers, QString(), false);
        QTest::simulateEvent(window(), false, key, modifiers, QString(), false);
    }
    void click(QWidget* control) { QTest::mouseClick(window(), Qt::LeftButton, {}, pictures::centreOf(form, control)); }

    // The centre of a palette cell as a point of the window.
    QPoint cellCentre(int index)
    {
        return ui.PaletteImage->mapTo(&form, QPoint(index % 16 * 16 + 8, index / 16 * 16 + 8));
    }
    // What the menu of a right click on a cell offered.
    struct Menu {
        bool shown = false;
        QStringList items;
        bool checked = false;
    };
    // Right-clicks the cell, and chooses the menu's first item ("Keep this
    // colour first") or, when `choose` is false, closes the menu with Escape.
    Menu rightClick(int index, bool choose = true)
    {
        Menu seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible())
                return;
            poll.stop();
            seen.shown = true;
            for (QAction* action : menu->actions())
                seen.items << action->text();
            seen.checked = menu->actions().value(0) != nullptr && menu->actions().value(0)->isChecked();
            if (choose)
                menu->setActiveAction(menu->actions().value(0));
            QTest::keyClick(menu, choose ? Qt::Key_Return : Qt::Key_Escape);
        });
        poll.start(10);
        QTest::mouseClick(window(), Qt::RightButton, {}, cellCentre(index));
        return seen;
    }

    QStringList readOuts() const
    {
        return {ui.LabelX->text(), ui.LabelY->text(), ui.LabelW->text(), ui.LabelH->text()};
    }
    static QStringList readOutsOf(palcut::core::Rect r)
    {
        return {QString::number(r.left), QString::number(r.top), QString::number(r.width), QString::number(r.height)};
    }
    // The frame control covers exactly the frame's picture pixels.
    bool overlayMatchesFrame()
    {
        const palcut::core::Rect r = frame();
        const int z = form.zoom();
        return ui.MaskImage->size() == QSize(r.width * z, r.height * z) &&
            ui.MaskImage->mapTo(&form, QPoint(0, 0)) == ui.SourceImage->mapTo(&form, QPoint(r.left * z, r.top * z));
    }
};

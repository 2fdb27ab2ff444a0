#pragma once

#include "TestPictures.h"

#include "core/Geometry.h"

#include <QSignalSpy>
#include <QTemporaryDir>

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
// user drives it: every event goes through the window.
struct WindowFixture {
    QTemporaryDir dir;
    palcut::main::TMainForm form{fakeDialogs()};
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
    // The middle of a picture pixel as a point of the window, wherever the view
    // is scrolled and at any zoom.
    QPoint at(QPoint picture)
    {
        const int z = form.Zoom;
        return form.SourceImage->mapTo(&form, QPoint(picture.x() * z + z / 2, picture.y() * z + z / 2));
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

    QStringList readOuts() const
    {
        return {form.LabelX->text(), form.LabelY->text(), form.LabelW->text(), form.LabelH->text()};
    }
    static QStringList readOutsOf(palcut::core::Rect r)
    {
        return {QString::number(r.left), QString::number(r.top), QString::number(r.width), QString::number(r.height)};
    }
    // The frame control covers exactly the frame's picture pixels.
    bool overlayMatchesFrame()
    {
        const palcut::core::Rect& r = form.Frame;
        const int z = form.Zoom;
        return form.MaskImage->size() == QSize(r.width * z, r.height * z) &&
            form.MaskImage->mapTo(&form, QPoint(0, 0)) == form.SourceImage->mapTo(&form, QPoint(r.left * z, r.top * z));
    }
};

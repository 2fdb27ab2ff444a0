/*
 * Frames, drags and nudges a region, then walks the history with Ctrl + Z, Ctrl + Shift + Z and
 * Ctrl + Y. The frame expected after each gesture is kept and compared again when undo or redo
 * returns to it. The gestures build on one another, so changing one shifts the numbers of those
 * that follow.
 */
#include "WindowFixture.h"

using palcut::core::Rect;

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void eachGestureAndKeyRunIsOneStep();
    void loadingClearsTheHistory();
};

void UndoTest::eachGestureAndKeyRunIsOneStep()
{
    WindowFixture f;
    QVERIFY(f.ready());
    const Rect start = f.frame();
    f.band({10, 10}, {29, 19});
    const Rect banded{10, 10, 20, 10};
    QCOMPARE(f.frame(), banded);
    // A drag.
    f.press(Qt::LeftButton, {15, 15});
    f.move({20, 17});
    f.move({25, 18});
    f.release(Qt::LeftButton, {25, 18});
    // The grab at (15, 15) is 5 pixels inside the frame each way, so the release puts the corner
    // at 25 - 5 = 20 and 18 - 5 = 13. Both moves belong to one step.
    const Rect dragged{20, 13, 20, 10};
    QCOMPARE(f.frame(), dragged);
    // A run of presses, held ones among them, then another key.
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    QTest::simulateEvent(f.window(), true, Qt::Key_Right, {}, QString(), true);
    QTest::simulateEvent(f.window(), true, Qt::Key_Right, {}, QString(), true);
    f.key(Qt::Key_Right);
    // Three full presses and two auto-repeats move the frame five pixels, from 20 to 25, and are
    // undone together.
    const Rect moved{25, 13, 20, 10};
    QCOMPARE(f.frame(), moved);
    f.key(Qt::Key_Down, Qt::ControlModifier);
    const Rect grown{25, 13, 20, 11};
    QCOMPARE(f.frame(), grown);

    const qsizetype analyses = f.analyses.count();
    const QList<Rect> steps{grown, moved, dragged, banded, start};
    // Starts at 1 because steps[0] is the frame already showing.
    for (qsizetype i = 1; i < steps.size(); ++i) {
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.frame(), steps[i]);
        QCOMPARE(f.readOuts(), WindowFixture::readOutsOf(steps[i]));
        QVERIFY(f.overlayMatchesFrame());
    }
    // Each undone step was analysed as a key's change is.
    QCOMPARE(f.analyses.count(), analyses + 4);
    QVERIFY(f.ui.SelectImage->image().isNull());
    // Nothing more to undo.
    f.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.frame(), start);

    // Redone by either key.
    f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.frame(), banded);
    QCOMPARE(f.ui.SelectImage->image().size(), QSize(20, 10));
    f.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.frame(), dragged);
    // A new step drops what could still be redone.
    f.key(Qt::Key_Left);
    f.key(Qt::Key_Y, Qt::ControlModifier);
    // Left moved 20 to 19. Had the redo survived, Ctrl + Y would have brought back a left of 25.
    QCOMPARE(f.frame(), (Rect{19, 13, 20, 10}));
    f.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.frame(), dragged);
}

void UndoTest::loadingClearsTheHistory()
{
    WindowFixture f;
    QVERIFY(f.ready());
    f.band({10, 10}, {29, 19});
    f.key(Qt::Key_Right);
    pictures::loadThroughWindow(f.form, f.dir.filePath("sheet.bmp"));
    QVERIFY(fakeDialogs().errors.isEmpty());
    f.key(Qt::Key_Z, Qt::ControlModifier);
    // Loading keeps the frame but not its history: an undo that still worked would put the left
    // edge back at 10.
    QCOMPARE(f.frame(), (Rect{11, 10, 20, 10}));
}

PALCUT_WINDOW_TEST_MAIN(UndoTest)
#include "UndoTest.moc"

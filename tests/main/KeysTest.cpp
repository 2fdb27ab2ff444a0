/*
 * Sends single key strokes to a shown window and checks what they do to the selection frame, the
 * read-outs, the scroll bars and the focus. Qt Test runs a _data slot first and then the slot of
 * the same name once per table row, where QFETCH reads the columns by name. Every row builds a
 * fresh ActiveForm, so no frame, text or scroll position carries over from one row to the next.
 */
#include "WindowFixture.h"

#include <QScrollBar>

#include <cstdlib>

using palcut::core::Rect;

// Lets a test table carry a Rect column, since addColumn and QFETCH pass values through the
// meta-type system.
Q_DECLARE_METATYPE(Rect)

namespace {

// A shown, active window without a picture whose frame lies far outside the
// view, so the picture area has scroll bars that an arrow key could move.
struct ActiveForm : WindowFixture {
    ActiveForm() : WindowFixture(QSize{}) { form.placeFrame(Rect{700, 900, 10, 10}); }
    // Qt delivers keys to the focus widget, so without focus on the form a row would test some
    // other widget's key handling.
    bool ready() { return WindowFixture::ready() && form.hasFocus(); }
    // One key-down with the modifiers already held, without the key-downs of
    // the modifier keys themselves, which would reach the handler too.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false)
    {
        // The repeat flag goes on both events, and the release follows at once so that no key
        // stays down for later events.
        QTest::simulateEvent(window(), true, key, modifiers, QString(), autoRepeat);
        QTest::simulateEvent(window(), false, key, modifiers, QString(), autoRepeat);
    }
};

}  // namespace

class KeysTest : public QObject {
    Q_OBJECT

private slots:
    void arrowsReachTheWindowAndDoNotScroll_data();
    void arrowsReachTheWindowAndDoNotScroll();
    void tabMovesNothing_data();
    void tabMovesNothing();
};

// Each row starts from the frame 700, 900, 10, 10. A plain arrow moves the left or top edge by one
// pixel; with Ctrl the corner stays and the width or height changes instead, so Ctrl+Left gives
// width 9. Shift and Alt alone change nothing about that, and Ctrl+Shift acts like Ctrl.
void KeysTest::arrowsReachTheWindowAndDoNotScroll_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<Rect>("frame");

    QTest::newRow("right") << int(Qt::Key_Right) << 0 << false << Rect{701, 900, 10, 10};
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << false << Rect{699, 900, 10, 10};
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << false << Rect{700, 901, 10, 10};
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << false << Rect{700, 899, 10, 10};
    QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << false << Rect{700, 900, 11, 10};
    QTest::newRow("ctrl left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << false << Rect{700, 900, 9, 10};
    QTest::newRow("ctrl down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << false << Rect{700, 900, 10, 11};
    QTest::newRow("ctrl up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << false << Rect{700, 900, 10, 9};
    QTest::newRow("shift right moves") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << false
                                       << Rect{701, 900, 10, 10};
    QTest::newRow("ctrl shift right grows")
        << int(Qt::Key_Right) << int(Qt::ControlModifier | Qt::ShiftModifier) << false << Rect{700, 900, 11, 10};
    QTest::newRow("alt down moves") << int(Qt::Key_Down) << int(Qt::AltModifier) << false << Rect{700, 901, 10, 10};
    QTest::newRow("auto-repeated right") << int(Qt::Key_Right) << 0 << true << Rect{701, 900, 10, 10};
    // Page Down and End are keys that Qt's own scroll bars react to, so these rows guard the
    // scroll position as much as the frame.
    QTest::newRow("page down does nothing") << int(Qt::Key_PageDown) << 0 << false << Rect{700, 900, 10, 10};
    QTest::newRow("end does nothing") << int(Qt::Key_End) << 0 << false << Rect{700, 900, 10, 10};
}

void KeysTest::arrowsReachTheWindowAndDoNotScroll()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(Rect, frame);

    ActiveForm active;
    QVERIFY(active.ready());
    QScrollBar* horizontal = active.ui.ScrollBox1->horizontalScrollBar();
    QScrollBar* vertical = active.ui.ScrollBox1->verticalScrollBar();
    // Without a scroll range the value could not change, and the scroll checks at the end would
    // pass whatever the key did.
    QVERIFY(horizontal->maximum() > 0);
    QVERIFY(vertical->maximum() > 0);
    // The frame in view, at the far corner, where it makes the picture area's
    // edge: the view follows the frame's one-pixel step there, but never
    // scrolls by a scroll bar's step.
    horizontal->setValue(horizontal->maximum());
    vertical->setValue(vertical->maximum());
    const int left = horizontal->value();
    const int top = vertical->value();

    active.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers), autoRepeat);
    QCOMPARE(active.frame(), frame);
    QCOMPARE(active.readOuts(), WindowFixture::readOutsOf(frame));
    // A widget's geometry is relative to its parent, so scrolling does not disturb this comparison
    // with the frame's own numbers.
    QCOMPARE(active.ui.MaskImage->geometry(), QRect(frame.left, frame.top, frame.width, frame.height));
    QVERIFY2(std::abs(horizontal->value() - left) <= 1, qPrintable(QString::number(horizontal->value() - left)));
    QVERIFY2(std::abs(vertical->value() - top) <= 1, qPrintable(QString::number(vertical->value() - top)));
    QVERIFY(active.form.hasFocus());
}

// Qt uses Tab and Shift+Tab to walk the focus chain before a widget's key handler sees them, but
// leaves them alone while Ctrl or Alt is held. The column "reaches" states which of the two
// happens.
void KeysTest::tabMovesNothing_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("reaches");

    QTest::newRow("tab") << 0 << false;
    QTest::newRow("shift tab") << int(Qt::ShiftModifier) << false;
    QTest::newRow("ctrl tab") << int(Qt::ControlModifier) << true;
    QTest::newRow("ctrl shift tab") << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
    QTest::newRow("alt tab") << int(Qt::AltModifier) << true;
}

void KeysTest::tabMovesNothing()
{
    QFETCH(int, modifiers);
    QFETCH(bool, reaches);

    ActiveForm active;
    QVERIFY(active.ready());
    // Every key that reaches the handler refreshes the read-outs.
    active.ui.LabelX->setText("stale");
    active.press(Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
    // The text 700 shows that the handler ran and left the frame's left edge where it was; "stale"
    // shows that it did not run.
    QCOMPARE(active.ui.LabelX->text(), reaches ? QStringLiteral("700") : QStringLiteral("stale"));
    QVERIFY(active.form.hasFocus());
}

// The Q_OBJECT class is defined in this source file, so its moc output is included below, after
// the definition it needs.
PALCUT_WINDOW_TEST_MAIN(KeysTest)
#include "KeysTest.moc"

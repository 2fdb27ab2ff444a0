#include "main/TMainForm.h"

#include "core/FrameOverlap.h"
#include "core/PictureFile.h"
#include "core/SliceJob.h"
#include "fs/AtomicFile.h"
#include "main/ErrorBox.h"
#include "main/Messages.h"
#include "main/SaveName.h"
#include "ui_TMainForm.h"
#include "view/ReadOuts.h"
#include "view/Selection.h"
#include "view/TileSnap.h"
#include "view/ViewFollow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace palcut::main {

TMainForm* MainForm = nullptr;

namespace {

view::ArrowKey arrowKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return view::ArrowKey::Left;
    case Qt::Key_Up:
        return view::ArrowKey::Up;
    case Qt::Key_Right:
        return view::ArrowKey::Right;
    case Qt::Key_Down:
        return view::ArrowKey::Down;
    default:
        return view::ArrowKey::None;
    }
}

// Ctrl with "+" (or "=", its key without Shift, or the keypad's "+"), "-" or "0".
std::optional<view::ZoomStep> zoomStepOf(int key, bool ctrl)
{
    if (!ctrl)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return view::ZoomStep::In;
    case Qt::Key_Minus:
        return view::ZoomStep::Out;
    case Qt::Key_0:
        return view::ZoomStep::Reset;
    default:
        return std::nullopt;
    }
}

// Captions the form gives a designed size: each keeps its left edge, or its
// right edge when right-aligned, and widens to show its whole text in the
// platform's font.
void fitCaption(QLabel* label)
{
    const int needed = label->sizeHint().width();
    if (needed <= label->width())
        return;
    QRect r = label->geometry();
    if (label->alignment() & Qt::AlignRight)
        r.setLeft(r.right() + 1 - needed);
    else
        r.setWidth(needed);
    label->setGeometry(r);
}

// The region's pixels as an image, without copying them: the image keeps its
// own share of the region's memory for as long as it lives.
QImage regionImage(const core::Region& region)
{
    if (region.empty())
        return {};
    auto* share = new core::Region(region);
    return QImage(
        reinterpret_cast<const uchar*>(share->data()), share->width(), share->height(), qsizetype(share->width()) * 4,
        QImage::Format_RGB32, [](void* info) { delete static_cast<core::Region*>(info); }, share);
}

std::string localFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QPoint floored(QPointF p)
{
    return {int(std::floor(p.x())), int(std::floor(p.y()))};
}

QString counted(long long n, const QString& noun)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(noun, n == 1 ? QString() : QStringLiteral("s"));
}

QString tileSizeText(const core::TileLayout& layout)
{
    return QStringLiteral("%1 × %2").arg(layout.width).arg(layout.height);
}

// What a drop loads: the first dropped local file that is not a folder.
QString droppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            return url.toLocalFile();
    return {};
}

// A shortcut of `form` that fires once per press; its button's tooltip names it.
QShortcut* addShortcut(TMainForm* form, QKeySequence keys, QAbstractButton* button, const QString& tip)
{
    auto* shortcut = new QShortcut(keys, form);
    shortcut->setAutoRepeat(false);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(tip, keys.toString(QKeySequence::NativeText)));
    return shortcut;
}

}  // namespace

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TMainForm>()), dialogs_(dialogs)
{
    ui->setupUi(this);
    move(193, 107);
    connect(ui->LoadButton, &QToolButton::clicked, this, guarded(&TMainForm::LoadButtonClick));
    connect(ui->SpeedButton2, &QToolButton::clicked, this, guarded(&TMainForm::SpeedButton2Click));
    connect(ui->SaveTilesButton, &QToolButton::clicked, this, guarded(&TMainForm::SaveTilesClick));
    connect(ui->TileGridButton, &QToolButton::clicked, this, guarded(&TMainForm::TileGridButtonClick));
    connect(ui->PixelGridButton, &QToolButton::toggled, this, guarded(&TMainForm::PixelGridButtonClick));
    // Before the handlers: a frame drag moves MaskImage, which the pointer's
    // positions are relative to.
    connect(ui->SourceImage, &TMouseImage::mouseMove, this, [this] { followPointer(ui->SourceImage); });
    connect(ui->MaskImage, &TMouseImage::mouseMove, this, [this] { followPointer(ui->MaskImage); });
    connect(ui->SourceImage, &TMouseImage::pointerLeft, this, &TMainForm::clearPointer);
    connect(ui->MaskImage, &TMouseImage::pointerLeft, this, &TMainForm::clearPointer);
    connect(ui->ScrollBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TMainForm::refreshPointer);
    connect(ui->ScrollBox1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TMainForm::refreshPointer);
    connect(ui->SourceImage, &TPictureView::mouseDown, this, guarded(&TMainForm::SourceImageMouseDown));
    connect(ui->SourceImage, &TPictureView::mouseMove, this, guarded(&TMainForm::SourceImageMouseMove));
    connect(ui->SourceImage, &TPictureView::mouseUp, this, guarded(&TMainForm::SourceImageMouseUp));
    connect(ui->MaskImage, &TMouseImage::click, this, guarded(&TMainForm::MaskImageClick));
    connect(ui->MaskImage, &TMouseImage::mouseDown, this, guarded(&TMainForm::MaskImageMouseDown));
    connect(ui->MaskImage, &TMouseImage::mouseMove, this, guarded(&TMainForm::MaskImageMouseMove));
    connect(ui->MaskImage, &TMouseImage::mouseUp, this, guarded(&TMainForm::MaskImageMouseUp));
    connect(&autoScroll_, &QTimer::timeout, this, guarded(&TMainForm::autoScrollTick));
    autoScroll_.setInterval(view::AutoScrollInterval);
    connect(ui->PaletteImage, &TPaletteView::cellMenuRequested, this, guarded(&TMainForm::PaletteImageContextPopup));
    connect(addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_O), ui->LoadButton,
                        QStringLiteral("Open a 256-colour BMP or PNG picture")),
            &QShortcut::activated, this, guarded(&TMainForm::LoadButtonClick));
    connect(addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_S), ui->SpeedButton2,
                        QStringLiteral("Save the framed region with its own colours")),
            &QShortcut::activated, this, guarded(&TMainForm::SpeedButton2Click));
    setAcceptDrops(true);

    // The pointer read-out follows the pointer without a button held too.
    ui->SourceImage->setMouseTracking(true);
    ui->MaskImage->setMouseTracking(true);
    // Ctrl + the wheel zooms the picture area instead of scrolling it.
    ui->ScrollBox1->viewport()->installEventFilter(this);
    // The status note keeps to the top bar's right end.
    ui->Panel1->installEventFilter(this);

    // The window keeps the keyboard focus: no child may take it, so every key
    // reaches FormKeyDown and the arrows never scroll the picture area.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    setFocus();

    for (QLabel* caption :
         {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->Label7, ui->Label9})
        fitCaption(caption);
    for (QLabel* box : {ui->LabelX, ui->LabelY, ui->LabelW, ui->LabelH, ui->LabelCount, ui->LabelBits})
        designedBoxes_.insert(box, box->geometry());
    ui->ZoomLabel->setText(QString::fromStdString(view::zoomReadOut(Zoom)));
    showTileGrid();

    DrawPalette();
    // The read-outs keep their designed "0" until the frame first changes.
    layoutFrame();
}

TMainForm::~TMainForm() = default;

void TMainForm::openPicture(const QString& name)
{
    guard([&] { LoadFile(name); });
}

void TMainForm::placeFrame(core::Rect frame)
{
    guard([&] {
        sheet_.setFrame(frame);
        ShowSelectionInfo();
    });
}

void TMainForm::analyseFrame()
{
    guard([&] { MaskImageClick(); });
}

void TMainForm::guard(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        showException(dialogs_, error);
    }
}

void TMainForm::refresh(doc::Changes changed)
{
    using doc::Change;
    if (changed.has(Change::Picture)) {
        ui->SourceImage->showPicture(sheet_.picture());
        updateScrollExtent();
        refreshPointer();
    }
    if (changed.has(Change::Analysis)) {
        ui->SelectImage->setImage(regionImage(sheet_.region()));
        gesture_.analysed();
    }
    // Before any analysis the read-outs keep what they show.
    if (changed.has(Change::Written) && sheet_.analysed())
        showWrittenCounts();
    if (changed.has(Change::Palette) || changed.has(Change::Analysis) || changed.has(Change::Written))
        DrawPalette();
    if (changed.has(Change::Analysis))
        emit selectionAnalysed();
}

void TMainForm::DrawPalette()
{
    ui->PaletteImage->showPalette(PaletteEntries(), ColorUsed(), sheet_.written());
}

void TMainForm::SetSelection(int x, int y)
{
    followGesture({x, y});
}

void TMainForm::ShowSelectionInfo()
{
    clearStatus();
    layoutFrame();
    const core::Rect frame = sheet_.frame();
    ui->LabelX->setText(QString::number(frame.left));
    ui->LabelY->setText(QString::number(frame.top));
    ui->LabelW->setText(QString::number(frame.width));
    ui->LabelH->setText(QString::number(frame.height));
    for (QLabel* box : {ui->LabelX, ui->LabelY, ui->LabelW, ui->LabelH})
        fitValueBox(box);
}

void TMainForm::LoadButtonClick()
{
    clearStatus();
    const QString name = dialogs_.openFileName(LastFolder);
    if (name.isEmpty())
        return;
    LoadFile(name);
}

void TMainForm::LoadFile(const QString& name)
{
    clearStatus();
    const doc::Sheet::Loaded loaded = sheet_.load(localFileName(name));
    if (loaded.refused) {
        dialogs_.showMessage(NotEightBitMessage);
        return;
    }
    LastFolder = QFileInfo(name).absolutePath();
    refresh(loaded.changed);
}

void TMainForm::SpeedButton2Click()
{
    clearStatus();
    if (sheet_.region().empty()) {
        dialogs_.showMessage(NothingToSaveMessage);
        return;
    }
    const image::Bitmap output = sheet_.savedImage();
    const core::Rect frame = sheet_.frame();
    const QString suggested = suggestedSaveName(pictureName(), {frame.left, frame.top},
                                                QString::fromLatin1(core::extensionOf(sheet_.format())));
    const QString name = dialogs_.saveFileName(LastFolder.isEmpty() ? suggested : QDir(LastFolder).filePath(suggested));
    if (name.isEmpty())
        return;
    // Written whole or not at all, as PNG when the name ends in ".png"; the
    // depth is the file's own, which for PNG may be 2 bits.
    const std::string fileName = localFileName(name);
    fs::AtomicFile file(fileName);
    const int bits = core::writePicture(file, output, core::formatForName(fileName));
    file.commit();
    LastFolder = QFileInfo(name).absolutePath();
    showStatus(QStringLiteral("Saved %1 (%2 × %3, %4, %5)")
                   .arg(QFileInfo(name).fileName())
                   .arg(output.width())
                   .arg(output.height())
                   .arg(counted(sheet_.written().colorCount(), QStringLiteral("colour")),
                        counted(bits, QStringLiteral("bit"))));
}

void TMainForm::SaveTilesClick()
{
    clearStatus();
    if (!core::isWorkPicture(&sheet_.picture())) {
        dialogs_.showMessage(NoPictureForTilesMessage);
        return;
    }
    // The first time, the folder dialog opens where the picture is.
    const QString folder =
        dialogs_.tileFolder(LastTileFolder.isEmpty() ? QFileInfo(pictureName()).absolutePath() : LastTileFolder);
    if (folder.isEmpty())
        return;
    LastTileFolder = folder;

    // The job reads the picture while it writes, and the progress dialog lets
    // events run meanwhile: it works on its own share of the picture.
    const image::Bitmap picture = sheet_.picture();
    const core::TileSettings tiles = sheet_.tiles();
    core::SliceJob job(picture, sheet_.tilesRequest(localFileName(folder)));
    if (job.tilesToWrite() == 0) {
        dialogs_.showMessage(QStringLiteral("No whole %1 tile of the grid lies inside the %2.")
                                 .arg(tileSizeText(tiles.layout), sheet_.frame().empty() ? "picture" : "frame"));
        return;
    }
    const bool replace = job.existingFiles() > 0;
    if (replace) {
        const QString first = QFile::decodeName(job.firstExisting().c_str());
        const QString question = job.existingFiles() == 1
            ? QStringLiteral("The tile file %1 already exists. Replace it?").arg(first)
            : QStringLiteral("%1 already exist, the first of them %2. Replace them?")
                  .arg(counted(job.existingFiles(), QStringLiteral("tile file")), first);
        if (!dialogs_.confirm(question))
            return;
    }
    const std::unique_ptr<Dialogs::Progress> progress =
        dialogs_.startProgress(QStringLiteral("Saving tiles to %1…").arg(folder), job.tilesToWrite());
    if (!job.write(replace, [&progress](long long written, long long) { return progress->advance(written); }))
        return;
    QString summary = QStringLiteral("Saved %1 to %2.").arg(counted(job.tilesToWrite(), "tile"), folder);
    if (tiles.skipRepeats)
        summary += QStringLiteral(" Left out %1.").arg(counted(job.repeatsLeftOut(), "repeated tile"));
    dialogs_.showMessage(summary);
}

void TMainForm::TileGridButtonClick()
{
    clearStatus();
    core::TileSettings asked = sheet_.tiles();
    asked.shown = true;  // confirming the settings shows the grid
    if (const std::optional<core::TileSettings> chosen = dialogs_.tileSettings(asked))
        sheet_.setTiles(*chosen);
    // Also after a cancel: the button's own toggle is undone.
    showTileGrid();
}

void TMainForm::PixelGridButtonClick(bool on)
{
    clearStatus();
    PixelGrid = on;
    ui->SourceImage->setPixelGrid(on);
}

void TMainForm::MaskImageClick()
{
    clearStatus();
    refresh(sheet_.analyse());
}

void TMainForm::PaletteImageContextPopup(int index, QPoint globalPos)
{
    QMenu menu;
    QAction* keep = menu.addAction(KeepFirstCaption);
    keep->setCheckable(true);
    keep->setChecked(sheet_.keptFirst() == index);
    if (menu.exec(globalPos) == keep)
        KeepColorFirstClick(index);
}

void TMainForm::KeepColorFirstClick(int index)
{
    clearStatus();
    refresh(sheet_.keepFirst(index));
}

void TMainForm::SourceImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    gesture_.pressPicture({X, Y}, Button);
    SetSelection(X, Y);
}

void TMainForm::SourceImageMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int X, int Y)
{
    if (Selecting())
        SetSelection(X, Y);
}

void TMainForm::SourceImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    if (!Selecting() || !gesture_.begunBy(Button))
        return;
    SetSelection(X, Y);
    endGesture();
    MaskImageClick();
}

void TMainForm::MaskImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    gesture_.pressFrame({X, Y}, Button);
}

void TMainForm::MaskImageMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int X, int Y)
{
    if (!DraggingFrame())
        return;
    const core::Rect frame = sheet_.frame();
    followGesture({frame.left + X, frame.top + Y});
}

void TMainForm::MaskImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int, int)
{
    if (!DraggingFrame() || !gesture_.begunBy(Button))
        return;
    // A left drag that ends on the frame has already been analysed by its
    // click; any other drag that moved the frame is analysed here.
    const bool moved = gesture_.drag()->moved;
    endGesture();
    if (moved)
        MaskImageClick();
}

void TMainForm::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    if (const std::optional<view::ZoomStep> step = zoomStepOf(Key, ctrl))
        SetZoom(view::zoomAfter(Zoom, *step), ui->ScrollBox1->viewport()->rect().center());
    const core::Rect before = sheet_.frame();
    sheet_.setFrame(view::frameAfterKey(
        before, {arrowKeyOf(Key), Key == Qt::Key_Escape, ctrl, Shift.testFlag(Qt::ShiftModifier)}, shownTiles()));
    ShowSelectionInfo();
    keepFrameInView(before);
    MaskImageClick();
}

void TMainForm::followGesture(core::Point pixel)
{
    if (const std::optional<core::Rect> frame = gesture_.follow(pixel, sheet_.frame(), shownTiles())) {
        sheet_.setFrame(*frame);
        ShowSelectionInfo();
    }
}

void TMainForm::endGesture()
{
    gesture_.end();
    autoScroll_.stop();
}

const core::TileLayout* TMainForm::shownTiles() const
{
    return sheet_.tiles().shown ? &sheet_.tiles().layout : nullptr;
}

void TMainForm::SetZoom(int zoom, QPoint anchor)
{
    const view::ViewScale from = viewScale();
    const view::ViewScale to(zoom);
    if (to.zoom() == from.zoom())
        return;
    clearStatus();
    QScrollBar* horizontal = ui->ScrollBox1->horizontalScrollBar();
    QScrollBar* vertical = ui->ScrollBox1->verticalScrollBar();
    const int x = view::scrollKeepingPoint(horizontal->value(), anchor.x(), from, to);
    const int y = view::scrollKeepingPoint(vertical->value(), anchor.y(), from, to);
    Zoom = to.zoom();
    ui->SourceImage->setZoom(Zoom);
    ui->MaskImage->setZoom(Zoom);
    ui->SelectImage->setZoom(Zoom);
    ui->SourceImage->move(to.margin(), to.margin());
    ui->ZoomLabel->setText(QString::fromStdString(view::zoomReadOut(Zoom)));
    layoutFrame();
    horizontal->setValue(x);
    vertical->setValue(y);
    refreshPointer();
}

bool TMainForm::event(QEvent* event)
{
    // Tab and Shift+Tab belong to focus navigation and never reach the key
    // handler, even though no control here takes the focus; with Ctrl they do.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return true;
    }
    return QWidget::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Panel1 && event->type() == QEvent::Resize)
        placeStatus();
    if (watched == ui->ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Fine-grained wheels send parts of a notch: they add up.
            wheelRemainder_ += wheel->angleDelta().y();
            const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
            wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
            if (notches != 0)
                guard([&] { SetZoom(view::zoomAfterNotches(Zoom, notches), wheel->position().toPoint()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    guard([&] { FormKeyDown(event->key(), event->modifiers()); });
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QString name = droppedFile(event->mimeData());
    if (name.isEmpty())
        return;
    event->acceptProposedAction();
    // Loaded once the drop is over, so that the program the file came from is
    // not kept waiting behind a message box.
    QMetaObject::invokeMethod(
        this, [this, name] { openPicture(name); }, Qt::QueuedConnection);
}

void TMainForm::layoutFrame()
{
    // The picture sits at the origin of the scrolled area (one pixel in from
    // 2× on), so the frame scrolls with the picture.
    const core::Rect frame = sheet_.frame();
    const view::ViewRect r = viewScale().toView(frame);
    ui->MaskImage->setGeometry(r.left, r.top, r.width, r.height);
    ui->FrameBorder->showFrame(frame, Zoom, ui->SourceImage->pos());
    updateScrollExtent();
}

void TMainForm::updateScrollExtent()
{
    const QSize picture = ui->SourceImage->pictureSize();
    const core::Rect frame = sheet_.frame();
    long long right = picture.width();
    long long bottom = picture.height();
    if (!frame.empty()) {
        right = std::max(right, static_cast<long long>(frame.left) + frame.width);
        bottom = std::max(bottom, static_cast<long long>(frame.top) + frame.height);
    }
    const view::ViewScale scale = viewScale();
    ui->ScrollBox1Contents->resize(scale.toView(right) + scale.margin(), scale.toView(bottom) + scale.margin());
}

void TMainForm::keepFrameInView(core::Rect before)
{
    const view::ViewScale scale = viewScale();
    QScrollBar* horizontal = ui->ScrollBox1->horizontalScrollBar();
    QScrollBar* vertical = ui->ScrollBox1->verticalScrollBar();
    const QSize view = ui->ScrollBox1->viewport()->size();
    const core::Point scroll = view::followFrame({horizontal->value(), vertical->value(), view.width(), view.height()},
                                                 scale.toView(before), scale.toView(sheet_.frame()));
    horizontal->setValue(scroll.x);
    vertical->setValue(scroll.y);
}

void TMainForm::followPointer(TMouseImage* from)
{
    pointer_ = from->mapTo(ui->ScrollBox1->viewport(), from->lastPosition());
    refreshPointer();
    const QSize view = ui->ScrollBox1->viewport()->size();
    const QPoint at = floored(*pointer_);
    const core::Point step = view::autoScrollStep({at.x(), at.y()}, view.width(), view.height());
    if (!gesture_.idle() && (step.x != 0 || step.y != 0)) {
        if (!autoScroll_.isActive())
            autoScroll_.start();
    } else {
        autoScroll_.stop();
    }
}

void TMainForm::refreshPointer()
{
    if (!pointer_)
        return;
    const core::Point p = ui->SourceImage->pixelUnder(ui->ScrollBox1->viewport(), *pointer_);
    ui->PointerLabel->setText(QString::fromStdString(view::pointerReadOut(&sheet_.picture(), PaletteEntries(), p)));
    ui->PointerLabel->resize(std::max(ui->PointerLabel->width(), ui->PointerLabel->sizeHint().width()),
                             ui->PointerLabel->height());
}

void TMainForm::clearPointer()
{
    pointer_.reset();
    ui->PointerLabel->clear();
}

void TMainForm::autoScrollTick()
{
    if (gesture_.idle() || !pointer_) {
        autoScroll_.stop();
        return;
    }
    const QPoint pointer = floored(*pointer_);
    QScrollBar* horizontal = ui->ScrollBox1->horizontalScrollBar();
    QScrollBar* vertical = ui->ScrollBox1->verticalScrollBar();
    const QSize view = ui->ScrollBox1->viewport()->size();
    const view::ViewScale scale = viewScale();
    const QSize picture = ui->SourceImage->pictureSize();
    const core::Point scroll = view::autoScrolled(
        {horizontal->value(), vertical->value(), view.width(), view.height()}, {pointer.x(), pointer.y()},
        {scale.toView(picture.width()) + scale.margin(), scale.toView(picture.height()) + scale.margin()});
    if (scroll == core::Point{horizontal->value(), vertical->value()})
        return;
    horizontal->setValue(scroll.x);
    vertical->setValue(scroll.y);
    // The pointer has not moved, but the picture has moved under it.
    followGesture(ui->SourceImage->pixelUnder(ui->ScrollBox1->viewport(), *pointer_));
}

void TMainForm::showTileGrid()
{
    const core::TileSettings& tiles = sheet_.tiles();
    ui->SourceImage->setTileGrid(tiles.shown ? std::optional<core::TileLayout>(tiles.layout) : std::nullopt);
    ui->TileGridButton->setChecked(tiles.shown);
    ui->TileGridButton->setText(QStringLiteral("Tiles %1…").arg(tileSizeText(tiles.layout)));
    layoutTopBar();
}

void TMainForm::fitValueBox(QLabel* box)
{
    const QRect designed = designedBoxes_.value(box);
    const view::BoxSpan span = view::valueBoxSpan(designed.left(), designed.width(), box->sizeHint().width());
    box->setGeometry(span.left, designed.top(), span.width, designed.height());
    // A number too long for the gap before its caption still shows whole.
    if (span.width > designed.width())
        box->raise();
}

void TMainForm::layoutTopBar()
{
    // After the two designed buttons, each control as wide as its text needs.
    int x = ui->SpeedButton2->geometry().right() + 3;
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui->SaveTilesButton, ui->TileGridButton, ui->PixelGridButton}) {
        const int width = std::max(72, control->sizeHint().width());
        control->setGeometry(x, 0, width, 20);
        x += width + 2;
    }
    const QString widest = QString::fromStdString(view::zoomReadOut(view::ZoomLevels.back()));
    ui->ZoomLabel->setGeometry(x + 8, 0, ui->ZoomLabel->fontMetrics().horizontalAdvance(widest) + 4, 20);
    ui->PointerLabel->move(ui->ZoomLabel->geometry().right() + 12, 0);
    placeStatus();
}

void TMainForm::showWrittenCounts()
{
    const core::WrittenPalette& written = sheet_.written();
    ui->LabelCount->setText(QString::number(written.colorCount()));
    ui->LabelBits->setText(QString::number(written.bitDepth));
    fitValueBox(ui->LabelCount);
    fitValueBox(ui->LabelBits);
}

QString TMainForm::pictureName() const
{
    return QFile::decodeName(sheet_.fileName().c_str());
}

void TMainForm::showStatus(const QString& text)
{
    ui->StatusLabel->setToolTip(text);
    placeStatus();
}

void TMainForm::placeStatus()
{
    // At the right end, over the pointer read-out where the bar is too short
    // for both, but never over the commands and the zoom: there it is
    // shortened in the middle, and its tooltip holds it whole.
    const QString text = ui->StatusLabel->toolTip();
    // The text keeps the label's indent from the bar's end, and as much
    // again from whatever lies left of it.
    const int margin = 2 * ui->StatusLabel->indent();
    const int needed = text.isEmpty() ? 0 : ui->StatusLabel->fontMetrics().horizontalAdvance(text) + margin;
    const int room = std::max(0, ui->Panel1->width() - (ui->ZoomLabel->geometry().right() + 12));
    const int width = std::min(needed, room);
    ui->StatusLabel->setText(
        needed <= room ? text : ui->StatusLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, width - margin));
    ui->StatusLabel->setGeometry(ui->Panel1->width() - width, 0, width, 20);
    ui->StatusLabel->raise();
}

void TMainForm::clearStatus()
{
    if (!ui->StatusLabel->toolTip().isEmpty())
        showStatus({});
}

}  // namespace palcut::main

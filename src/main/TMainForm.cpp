#include "main/TMainForm.h"

#include "core/CompactPalette.h"
#include "core/FrameOverlap.h"
#include "core/PictureFile.h"
#include "view/ReadOuts.h"
#include "view/Selection.h"
#include "core/SliceJob.h"
#include "view/TileSnap.h"
#include "view/ViewFollow.h"
#include "fs/AtomicFile.h"
#include "main/SaveName.h"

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
#include <filesystem>
#include <optional>

namespace palcut::main {

TMainForm* MainForm = nullptr;

const QString TMainForm::NotEightBitMessage = QString::fromUtf8("8bit (256색) 이미지만 주시라요~");
const QString TMainForm::NothingToSaveMessage = QStringLiteral("There is nothing to save. Select a region first.");
const QString TMainForm::NoPictureForTilesMessage = QStringLiteral("There are no tiles to save. Load a picture first.");
const QString TMainForm::KeepFirstCaption = QStringLiteral("Keep this colour first");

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

// A shortcut that runs `command` of `form` once per press; its button's tooltip
// names it.
void addShortcut(TMainForm* form, QKeySequence keys, QAbstractButton* button, const QString& tip,
                 void (TMainForm::*command)())
{
    auto* shortcut = new QShortcut(keys, form);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, form, command);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(tip, keys.toString(QKeySequence::NativeText)));
}

}  // namespace

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs)
{
    setupUi(this);
    move(193, 107);
    connect(LoadButton, &QToolButton::clicked, this, &TMainForm::LoadButtonClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
    connect(SaveTilesButton, &QToolButton::clicked, this, &TMainForm::SaveTilesClick);
    connect(TileGridButton, &QToolButton::clicked, this, &TMainForm::TileGridButtonClick);
    connect(PixelGridButton, &QToolButton::toggled, this, &TMainForm::PixelGridButtonClick);
    // Before the handlers: a frame drag moves MaskImage, which the pointer's
    // positions are relative to.
    connect(SourceImage, &TMouseImage::mouseMove, this, [this] { followPointer(SourceImage); });
    connect(MaskImage, &TMouseImage::mouseMove, this, [this] { followPointer(MaskImage); });
    connect(SourceImage, &TMouseImage::pointerLeft, this, &TMainForm::clearPointer);
    connect(MaskImage, &TMouseImage::pointerLeft, this, &TMainForm::clearPointer);
    connect(ScrollBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TMainForm::refreshPointer);
    connect(ScrollBox1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TMainForm::refreshPointer);
    connect(SourceImage, &TPictureView::mouseDown, this, &TMainForm::SourceImageMouseDown);
    connect(SourceImage, &TPictureView::mouseMove, this, &TMainForm::SourceImageMouseMove);
    connect(SourceImage, &TPictureView::mouseUp, this, &TMainForm::SourceImageMouseUp);
    connect(MaskImage, &TMouseImage::click, this, &TMainForm::MaskImageClick);
    connect(MaskImage, &TMouseImage::mouseDown, this, &TMainForm::MaskImageMouseDown);
    connect(MaskImage, &TMouseImage::mouseMove, this, &TMainForm::MaskImageMouseMove);
    connect(MaskImage, &TMouseImage::mouseUp, this, &TMainForm::MaskImageMouseUp);
    connect(&autoScroll_, &QTimer::timeout, this, &TMainForm::autoScrollTick);
    autoScroll_.setInterval(view::AutoScrollInterval);
    connect(PaletteImage, &TPaletteView::cellMenuRequested, this, &TMainForm::PaletteImageContextPopup);
    addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_O), LoadButton,
                QStringLiteral("Open a 256-colour BMP or PNG picture"), &TMainForm::LoadButtonClick);
    addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_S), SpeedButton2,
                QStringLiteral("Save the framed region with its own colours"), &TMainForm::SpeedButton2Click);
    setAcceptDrops(true);

    // The pointer read-out follows the pointer without a button held too.
    SourceImage->setMouseTracking(true);
    MaskImage->setMouseTracking(true);
    // Ctrl + the wheel zooms the picture area instead of scrolling it.
    ScrollBox1->viewport()->installEventFilter(this);
    // The status note keeps to the top bar's right end.
    Panel1->installEventFilter(this);

    // The window keeps the keyboard focus: no child may take it, so every key
    // reaches FormKeyDown and the arrows never scroll the picture area.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    setFocus();

    for (QLabel* caption : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label9})
        fitCaption(caption);
    for (QLabel* box : {LabelX, LabelY, LabelW, LabelH, LabelCount, LabelBits})
        designedBoxes_.insert(box, box->geometry());
    ZoomLabel->setText(QString::fromStdString(view::zoomReadOut(Zoom)));
    showTileGrid();

    DrawPalette();
    // The read-outs keep their designed "0" until the frame first changes.
    placeFrame();
}

TMainForm::~TMainForm() = default;

void TMainForm::DrawPalette()
{
    PaletteImage->showPalette(PaletteEntries, ColorUsed, writtenPalette());
}

void TMainForm::SetSelection(int x, int y)
{
    Frame = Tiles.shown ? view::tileBand(Tiles.layout, {AnchorX, AnchorY}, {x, y})
                        : view::setSelection({AnchorX, AnchorY}, {x, y});
    ShowSelectionInfo();
}

void TMainForm::ShowSelectionInfo()
{
    clearStatus();
    placeFrame();
    LabelX->setText(QString::number(Frame.left));
    LabelY->setText(QString::number(Frame.top));
    LabelW->setText(QString::number(Frame.width));
    LabelH->setText(QString::number(Frame.height));
    for (QLabel* box : {LabelX, LabelY, LabelW, LabelH})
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
    // A failed read throws before anything here has changed.
    core::LoadedPicture loaded = core::loadPicture(localFileName(name));
    if (loaded.picture.pixelFormat() != image::PixelFormat::pf8bit) {
        dialogs_.showMessage(NotEightBitMessage);
        return;
    }
    SourceImage->showPicture(loaded.picture);
    Picture = std::move(loaded.picture);
    PictureName = name;
    PictureFileFormat = loaded.format;
    LastFolder = QFileInfo(name).absolutePath();
    KeptFirst.reset();
    PaletteEntries = core::paletteTableOf(Picture);
    ColorUsed.fill(0);
    updateScrollExtent();
    refreshPointer();
    DrawPalette();
    // The cut-out, the marks and the numbers follow the new picture at once, so
    // that they and what "Save Image" writes never mix two pictures.
    if (Analysed)
        MaskImageClick();
}

void TMainForm::SpeedButton2Click()
{
    clearStatus();
    if (Region.empty()) {
        dialogs_.showMessage(NothingToSaveMessage);
        return;
    }
    const image::Bitmap output =
        core::outputBitmap(Region, ColorUsed, BitDepth, PaletteEntries, KeptFirst, Picture.alpha());
    const QString suggested = suggestedSaveName(PictureName, {Frame.left, Frame.top},
                                                QString::fromLatin1(core::extensionOf(PictureFileFormat)));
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
                   .arg(counted(writtenPalette().colorCount(), QStringLiteral("colour")),
                        counted(bits, QStringLiteral("bit"))));
}

void TMainForm::SaveTilesClick()
{
    clearStatus();
    if (!core::isWorkPicture(&Picture)) {
        dialogs_.showMessage(NoPictureForTilesMessage);
        return;
    }
    // The first time, the folder dialog opens where the picture is.
    const QString folder =
        dialogs_.tileFolder(LastTileFolder.isEmpty() ? QFileInfo(PictureName).absolutePath() : LastTileFolder);
    if (folder.isEmpty())
        return;
    LastTileFolder = folder;

    // The job reads the picture while it writes: it works on its own share.
    const image::Bitmap picture = Picture;
    const bool wholePicture = Frame.empty();
    core::SliceJob job(picture,
                       {Tiles.layout.over(picture.width(), picture.height()),
                        wholePicture ? core::Rect{0, 0, picture.width(), picture.height()} : Frame,
                        Tiles.skipRepeats,
                        {KeptFirst, std::nullopt, false},
                        localFileName(folder),
                        std::filesystem::path(localFileName(PictureName)).stem().string(),
                        core::DefaultMaxTiles,
                        PictureFileFormat});
    if (job.tilesToWrite() == 0) {
        dialogs_.showMessage(QStringLiteral("No whole %1 tile of the grid lies inside the %2.")
                                 .arg(tileSizeText(Tiles.layout), wholePicture ? "picture" : "frame"));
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
    if (Tiles.skipRepeats)
        summary += QStringLiteral(" Left out %1.").arg(counted(job.repeatsLeftOut(), "repeated tile"));
    dialogs_.showMessage(summary);
}

void TMainForm::TileGridButtonClick()
{
    clearStatus();
    core::TileSettings asked = Tiles;
    asked.shown = true;  // confirming the settings shows the grid
    if (const std::optional<core::TileSettings> chosen = dialogs_.tileSettings(asked); chosen && chosen->layout.valid())
        Tiles = *chosen;
    showTileGrid();
}

void TMainForm::PixelGridButtonClick(bool on)
{
    clearStatus();
    PixelGrid = on;
    SourceImage->setPixelGrid(on);
}

void TMainForm::MaskImageClick()
{
    clearStatus();
    core::Analysis analysis = core::analyseRegion(Picture.empty() ? nullptr : &Picture, PaletteEntries, Frame);
    Region = std::move(analysis.region);
    SelectImage->setImage(regionImage(Region));
    ColorUsed = analysis.used;
    ColorCount = analysis.colorCount;
    BitDepth = analysis.bitDepth;
    showWrittenCounts();
    DrawPalette();
    Analysed = true;
    DragMoved = false;
    emit selectionAnalysed();
}

void TMainForm::PaletteImageContextPopup(int index, QPoint globalPos)
{
    QMenu menu;
    QAction* keep = menu.addAction(KeepFirstCaption);
    keep->setCheckable(true);
    keep->setChecked(KeptFirst == index);
    if (menu.exec(globalPos) == keep)
        KeepColorFirstClick(index);
}

void TMainForm::KeepColorFirstClick(int index)
{
    clearStatus();
    KeptFirst = KeptFirst == index ? std::nullopt : std::optional<int>(index);
    // What "Save Image" would write has changed; before any analysis the
    // read-outs keep what they show.
    if (Analysed)
        showWrittenCounts();
    DrawPalette();
}

void TMainForm::SourceImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    AnchorX = X;
    AnchorY = Y;
    DragButton = Button;
    Selecting = true;
    SetSelection(X, Y);
}

void TMainForm::SourceImageMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int X, int Y)
{
    if (Selecting)
        SetSelection(X, Y);
}

void TMainForm::SourceImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    if (!Selecting || Button != DragButton)
        return;
    Selecting = false;
    autoScroll_.stop();
    SetSelection(X, Y);
    MaskImageClick();
}

void TMainForm::MaskImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    GrabX = X;
    GrabY = Y;
    DragButton = Button;
    DragMoved = false;
    DraggingFrame = true;
}

void TMainForm::MaskImageMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int X, int Y)
{
    if (!DraggingFrame)
        return;
    const core::Point topLeft = view::dragFrame({Frame.left, Frame.top}, {GrabX, GrabY}, {X, Y});
    if (topLeft == core::Point{Frame.left, Frame.top})
        return;
    Frame.left = topLeft.x;
    Frame.top = topLeft.y;
    DragMoved = true;
    ShowSelectionInfo();
}

void TMainForm::MaskImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int, int)
{
    if (!DraggingFrame || Button != DragButton)
        return;
    DraggingFrame = false;
    autoScroll_.stop();
    // A left drag that ends on the frame has already been analysed by its
    // click; any other drag that moved the frame is analysed here.
    if (DragMoved)
        MaskImageClick();
}

void TMainForm::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    if (const std::optional<view::ZoomStep> step = zoomStepOf(Key, ctrl))
        SetZoom(view::zoomAfter(Zoom, *step), ScrollBox1->viewport()->rect().center());
    const core::Rect before = Frame;
    Frame =
        view::frameAfterKey(Frame, {arrowKeyOf(Key), Key == Qt::Key_Escape, ctrl, Shift.testFlag(Qt::ShiftModifier)},
                            Tiles.shown ? &Tiles.layout : nullptr);
    ShowSelectionInfo();
    keepFrameInView(before);
    MaskImageClick();
}

void TMainForm::SetZoom(int zoom, QPoint anchor)
{
    const view::ViewScale from = viewScale();
    const view::ViewScale to(zoom);
    if (to.zoom() == from.zoom())
        return;
    clearStatus();
    QScrollBar* horizontal = ScrollBox1->horizontalScrollBar();
    QScrollBar* vertical = ScrollBox1->verticalScrollBar();
    const int x = view::scrollKeepingPoint(horizontal->value(), anchor.x(), from, to);
    const int y = view::scrollKeepingPoint(vertical->value(), anchor.y(), from, to);
    Zoom = to.zoom();
    SourceImage->setZoom(Zoom);
    MaskImage->setZoom(Zoom);
    SelectImage->setZoom(Zoom);
    SourceImage->move(to.margin(), to.margin());
    ZoomLabel->setText(QString::fromStdString(view::zoomReadOut(Zoom)));
    placeFrame();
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
    if (watched == Panel1 && event->type() == QEvent::Resize)
        placeStatus();
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Fine-grained wheels send parts of a notch: they add up.
            wheelRemainder_ += wheel->angleDelta().y();
            const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
            wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
            if (notches != 0)
                SetZoom(view::zoomAfterNotches(Zoom, notches), wheel->position().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event->key(), event->modifiers());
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
        this, [this, name] { LoadFile(name); }, Qt::QueuedConnection);
}

void TMainForm::placeFrame()
{
    // The picture sits at the origin of the scrolled area (one pixel in from
    // 2× on), so the frame scrolls with the picture.
    const view::ViewRect r = viewScale().toView(Frame);
    MaskImage->setGeometry(r.left, r.top, r.width, r.height);
    FrameBorder->showFrame(Frame, Zoom, SourceImage->pos());
    updateScrollExtent();
}

void TMainForm::updateScrollExtent()
{
    const QSize picture = SourceImage->pictureSize();
    long long right = picture.width();
    long long bottom = picture.height();
    if (!Frame.empty()) {
        right = std::max(right, static_cast<long long>(Frame.left) + Frame.width);
        bottom = std::max(bottom, static_cast<long long>(Frame.top) + Frame.height);
    }
    const view::ViewScale scale = viewScale();
    ScrollBox1Contents->resize(scale.toView(right) + scale.margin(), scale.toView(bottom) + scale.margin());
}

void TMainForm::keepFrameInView(core::Rect before)
{
    const view::ViewScale scale = viewScale();
    QScrollBar* horizontal = ScrollBox1->horizontalScrollBar();
    QScrollBar* vertical = ScrollBox1->verticalScrollBar();
    const QSize view = ScrollBox1->viewport()->size();
    const core::Point scroll = view::followFrame({horizontal->value(), vertical->value(), view.width(), view.height()},
                                                 scale.toView(before), scale.toView(Frame));
    horizontal->setValue(scroll.x);
    vertical->setValue(scroll.y);
}

void TMainForm::followPointer(TMouseImage* from)
{
    pointer_ = from->mapTo(ScrollBox1->viewport(), from->lastPosition());
    refreshPointer();
    const QSize view = ScrollBox1->viewport()->size();
    const QPoint at = floored(*pointer_);
    const core::Point step = view::autoScrollStep({at.x(), at.y()}, view.width(), view.height());
    if ((Selecting || DraggingFrame) && (step.x != 0 || step.y != 0)) {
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
    const core::Point p = SourceImage->pixelUnder(ScrollBox1->viewport(), *pointer_);
    PointerLabel->setText(QString::fromStdString(view::pointerReadOut(&Picture, PaletteEntries, p)));
    PointerLabel->resize(std::max(PointerLabel->width(), PointerLabel->sizeHint().width()), PointerLabel->height());
}

void TMainForm::clearPointer()
{
    pointer_.reset();
    PointerLabel->clear();
}

void TMainForm::autoScrollTick()
{
    if ((!Selecting && !DraggingFrame) || !pointer_) {
        autoScroll_.stop();
        return;
    }
    const QPoint pointer = floored(*pointer_);
    QScrollBar* horizontal = ScrollBox1->horizontalScrollBar();
    QScrollBar* vertical = ScrollBox1->verticalScrollBar();
    const QSize view = ScrollBox1->viewport()->size();
    const view::ViewScale scale = viewScale();
    const QSize picture = SourceImage->pictureSize();
    const core::Point scroll = view::autoScrolled(
        {horizontal->value(), vertical->value(), view.width(), view.height()}, {pointer.x(), pointer.y()},
        {scale.toView(picture.width()) + scale.margin(), scale.toView(picture.height()) + scale.margin()});
    if (scroll == core::Point{horizontal->value(), vertical->value()})
        return;
    horizontal->setValue(scroll.x);
    vertical->setValue(scroll.y);
    // The pointer has not moved, but the picture has moved under it.
    const core::Point pixel = SourceImage->pixelUnder(ScrollBox1->viewport(), *pointer_);
    if (Selecting)
        SourceImageMouseMove(Qt::NoButton, Qt::NoModifier, pixel.x, pixel.y);
    else
        MaskImageMouseMove(Qt::NoButton, Qt::NoModifier, pixel.x - Frame.left, pixel.y - Frame.top);
}

void TMainForm::showTileGrid()
{
    SourceImage->setTileGrid(Tiles.shown ? std::optional<core::TileLayout>(Tiles.layout) : std::nullopt);
    TileGridButton->setChecked(Tiles.shown);
    TileGridButton->setText(QStringLiteral("Tiles %1…").arg(tileSizeText(Tiles.layout)));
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
    int x = SpeedButton2->geometry().right() + 3;
    for (QWidget* control : std::initializer_list<QWidget*>{SaveTilesButton, TileGridButton, PixelGridButton}) {
        const int width = std::max(72, control->sizeHint().width());
        control->setGeometry(x, 0, width, 20);
        x += width + 2;
    }
    const QString widest = QString::fromStdString(view::zoomReadOut(view::ZoomLevels.back()));
    ZoomLabel->setGeometry(x + 8, 0, ZoomLabel->fontMetrics().horizontalAdvance(widest) + 4, 20);
    PointerLabel->move(ZoomLabel->geometry().right() + 12, 0);
    placeStatus();
}

core::WrittenPalette TMainForm::writtenPalette() const
{
    return core::writtenPalette(ColorUsed, BitDepth, PaletteEntries, Picture.alpha(), KeptFirst);
}

void TMainForm::showWrittenCounts()
{
    const core::WrittenPalette written = writtenPalette();
    LabelCount->setText(QString::number(written.colorCount()));
    LabelBits->setText(QString::number(written.bitDepth));
    fitValueBox(LabelCount);
    fitValueBox(LabelBits);
}

void TMainForm::showStatus(const QString& text)
{
    StatusLabel->setToolTip(text);
    placeStatus();
}

void TMainForm::placeStatus()
{
    // At the right end, over the pointer read-out where the bar is too short
    // for both, but never over the commands and the zoom: there it is
    // shortened in the middle, and its tooltip holds it whole.
    const QString text = StatusLabel->toolTip();
    // The text keeps the label's indent from the bar's end, and as much
    // again from whatever lies left of it.
    const int margin = 2 * StatusLabel->indent();
    const int needed = text.isEmpty() ? 0 : StatusLabel->fontMetrics().horizontalAdvance(text) + margin;
    const int room = std::max(0, Panel1->width() - (ZoomLabel->geometry().right() + 12));
    const int width = std::min(needed, room);
    StatusLabel->setText(needed <= room ? text
                                        : StatusLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, width - margin));
    StatusLabel->setGeometry(Panel1->width() - width, 0, width, 20);
    StatusLabel->raise();
}

void TMainForm::clearStatus()
{
    if (!StatusLabel->toolTip().isEmpty())
        showStatus({});
}

}  // namespace palcut::main

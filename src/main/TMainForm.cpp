#include "main/TMainForm.h"

#include "bmp/BmpFile.h"
#include "core/CompactPalette.h"
#include "core/Selection.h"

#include <QFile>
#include <QKeyEvent>

#include <algorithm>

namespace palcut::main {

TMainForm* MainForm = nullptr;

const QString TMainForm::NotEightBitMessage = QString::fromUtf8("8bit (256색) 이미지만 주시라요~");
const QString TMainForm::NothingToSaveMessage =
    QStringLiteral("There is nothing to save. Select a region first.");

namespace {

core::ArrowKey arrowKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return core::ArrowKey::Left;
    case Qt::Key_Up:
        return core::ArrowKey::Up;
    case Qt::Key_Right:
        return core::ArrowKey::Right;
    case Qt::Key_Down:
        return core::ArrowKey::Down;
    default:
        return core::ArrowKey::None;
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
        reinterpret_cast<const uchar*>(share->data()), share->width(), share->height(),
        qsizetype(share->width()) * 4, QImage::Format_RGB32,
        [](void* info) { delete static_cast<core::Region*>(info); }, share);
}

std::string localFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

}  // namespace

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs)
{
    setupUi(this);
    move(193, 107);
    connect(LoadButton, &QToolButton::clicked, this, &TMainForm::LoadButtonClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
    connect(SourceImage, &TPictureView::mouseDown, this, &TMainForm::SourceImageMouseDown);
    connect(SourceImage, &TPictureView::mouseMove, this, &TMainForm::SourceImageMouseMove);
    connect(SourceImage, &TPictureView::mouseUp, this, &TMainForm::SourceImageMouseUp);
    connect(MaskImage, &TFrameOverlay::click, this, &TMainForm::MaskImageClick);
    connect(MaskImage, &TFrameOverlay::mouseDown, this, &TMainForm::MaskImageMouseDown);
    connect(MaskImage, &TFrameOverlay::mouseMove, this, &TMainForm::MaskImageMouseMove);
    connect(MaskImage, &TFrameOverlay::mouseUp, this, &TMainForm::MaskImageMouseUp);

    // The window keeps the keyboard focus: no child may take it, so every key
    // reaches FormKeyDown and the arrows never scroll the picture area.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    setFocus();

    for (QLabel* caption : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label9})
        fitCaption(caption);

    DrawPalette();
    // The read-outs keep their designed "0" until the frame first changes.
    placeFrame();
}

TMainForm::~TMainForm() = default;

void TMainForm::DrawPalette()
{
    PaletteImage->showPalette(PaletteEntries, ColorUsed);
}

void TMainForm::SetSelection(int x, int y)
{
    Frame = core::setSelection({AnchorX, AnchorY}, {x, y});
    ShowSelectionInfo();
}

void TMainForm::ShowSelectionInfo()
{
    placeFrame();
    LabelX->setText(QString::number(Frame.left));
    LabelY->setText(QString::number(Frame.top));
    LabelW->setText(QString::number(Frame.width));
    LabelH->setText(QString::number(Frame.height));
}

void TMainForm::LoadButtonClick()
{
    const QString name = dialogs_.openFileName(LastOpenName);
    if (name.isEmpty())
        return;
    LastOpenName = name;
    LoadFile(name);
}

void TMainForm::LoadFile(const QString& name)
{
    // A failed read throws before anything here has changed.
    image::Bitmap picture = bmp::loadFromFile(localFileName(name));
    if (picture.pixelFormat() != image::PixelFormat::pf8bit) {
        dialogs_.showMessage(NotEightBitMessage);
        return;
    }
    // The view may still fail for want of memory: before anything else changes.
    SourceImage->showPicture(picture);
    Picture = std::move(picture);
    PaletteEntries = core::paletteTableOf(Picture);
    ColorUsed.fill(0);
    updateScrollExtent();
    DrawPalette();
    // The cut-out, the marks and the numbers follow the new picture at once, so
    // that they and what "Save Image" writes never mix two pictures.
    if (Analysed)
        MaskImageClick();
}

void TMainForm::SpeedButton2Click()
{
    if (Region.empty()) {
        dialogs_.showMessage(NothingToSaveMessage);
        return;
    }
    const image::Bitmap output = core::outputBitmap(Region, ColorUsed, BitDepth, PaletteEntries);
    const QString name = dialogs_.saveFileName(LastSaveName);
    if (name.isEmpty())
        return;
    LastSaveName = name;
    bmp::saveToFile(output, localFileName(name));
}

void TMainForm::MaskImageClick()
{
    core::Analysis analysis =
        core::analyseRegion(Picture.empty() ? nullptr : &Picture, PaletteEntries, Frame);
    Region = std::move(analysis.region);
    SelectImage->setImage(regionImage(Region));
    ColorUsed = analysis.used;
    ColorCount = analysis.colorCount;
    BitDepth = analysis.bitDepth;
    LabelCount->setText(QString::number(ColorCount));
    LabelBits->setText(QString::number(BitDepth));
    DrawPalette();
    Analysed = true;
    DragMoved = false;
    emit selectionAnalysed();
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
    const core::Point topLeft = core::dragFrame({Frame.left, Frame.top}, {GrabX, GrabY}, {X, Y});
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
    // A left drag that ends on the frame has already been analysed by its
    // click; any other drag that moved the frame is analysed here.
    if (DragMoved)
        MaskImageClick();
}

void TMainForm::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    Frame = core::applyKey(Frame, arrowKeyOf(Key), Shift.testFlag(Qt::ControlModifier));
    ShowSelectionInfo();
    MaskImageClick();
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

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event->key(), event->modifiers());
}

void TMainForm::placeFrame()
{
    // The picture sits at the origin of the scrolled area, so picture pixels
    // are the area's own coordinates and the frame scrolls with the picture.
    MaskImage->setGeometry(Frame.left, Frame.top, Frame.width, Frame.height);
    MaskImage->update();
    updateScrollExtent();
}

void TMainForm::updateScrollExtent()
{
    int right = SourceImage->x() + SourceImage->width();
    int bottom = SourceImage->y() + SourceImage->height();
    if (!Frame.empty()) {
        right = std::max(right, Frame.left + Frame.width);
        bottom = std::max(bottom, Frame.top + Frame.height);
    }
    ScrollBox1Contents->resize(right, bottom);
}

}  // namespace palcut::main

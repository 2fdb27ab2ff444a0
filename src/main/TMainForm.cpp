#include "main/TMainForm.h"

#include "main/PictureArea.h"
#include "main/RegionsPanel.h"
#include "main/SidePanel.h"
#include "main/TargetView.h"
#include "main/TopBar.h"
#include "main/dialogs/ErrorBox.h"
#include "ui_TMainForm.h"
#include "view/WindowPlace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QShortcut>

namespace palcut::main {

TMainForm* MainForm = nullptr;

namespace {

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

// The sheet's history takes a step of no run as run 0.
static_assert(static_cast<int>(view::UndoRun::None) == 0);

// Where the window's size is kept between runs.
const QString SizeSetting = QStringLiteral("window/size");

}  // namespace

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TMainForm>()), dialogs_(dialogs)
{
    ui->setupUi(this);
    move(193, 107);
    makeParts();
    connectCommands();
    connectHistory();
    connectMouse();
    connectParts();
    setAcceptDrops(true);

    // The window keeps the keyboard focus: no child may take it, so every key
    // reaches the window and the arrows never scroll the picture area.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    setFocus();

    topBar_->showZoom(area_->zoom());
    showTileGrid();
    side_->showPalette();
    // The read-outs keep their designed "0" until the frame first changes.
    area_->showFrame();
}

TMainForm::~TMainForm() = default;

void TMainForm::makeParts()
{
    area_ = std::make_unique<PictureArea>(PictureArea::Controls{.box = ui->ScrollBox1,
                                                                .contents = ui->ScrollBox1Contents,
                                                                .picture = ui->SourceImage,
                                                                .frame = ui->MaskImage,
                                                                .border = ui->FrameBorder},
                                          sheet_, gestures_.gesture());
    topBar_ = std::make_unique<TopBar>(
        TopBar::Controls{.bar = ui->Panel1,
                         .save = ui->SpeedButton2,
                         .commands = {ui->SaveTilesButton, ui->TileGridButton, ui->SaveForTargetButton,
                                      ui->PixelGridButton, ui->ZoomToFrameButton},
                         .tileGrid = ui->TileGridButton,
                         .zoom = ui->ZoomLabel,
                         .target = ui->TargetLabel,
                         .pointer = ui->PointerLabel,
                         .status = ui->StatusLabel});
    side_ =
        std::make_unique<SidePanel>(SidePanel::Controls{.palette = ui->PaletteImage,
                                                        .x = ui->LabelX,
                                                        .y = ui->LabelY,
                                                        .width = ui->LabelW,
                                                        .height = ui->LabelH,
                                                        .count = ui->LabelCount,
                                                        .bits = ui->LabelBits,
                                                        .captions = {ui->Label1, ui->Label2, ui->Label3, ui->Label4,
                                                                     ui->Label5, ui->Label6, ui->Label7, ui->Label9},
                                                        .cutOut = ui->SelectImage},
                                    sheet_);
    regionsPanel_ = std::make_unique<RegionsPanel>(
        RegionsPanel::Controls{.panel = ui->RegionsPanel, .list = ui->RegionsList, .toggle = ui->RegionsButton}, sheet_,
        this);
    targetView_ = std::make_unique<TargetView>(
        TargetView::Controls{
            .picture = ui->SourceImage, .frame = ui->MaskImage, .save = ui->SaveForTargetButton, .bar = topBar_.get()},
        target_);
    frame_.emplace(sheet_, *area_);
}

void TMainForm::connectCommands()
{
    // Each command of a button, with the keys that run it too, which the
    // button's tooltip names; those keys act once per press.
    const struct {
        QAbstractButton* button = nullptr;
        QKeySequence keys{};
        QString tip{};
        Command run{};
    } commands[] = {
        {.button = ui->LoadButton,
         .keys = QKeySequence(Qt::CTRL | Qt::Key_O),
         .tip = QStringLiteral("Open a 256-colour BMP or PNG picture"),
         .run = [this] { return files_.loadImage(); }},
        {.button = ui->SpeedButton2,
         .keys = QKeySequence(Qt::CTRL | Qt::Key_S),
         .tip = QStringLiteral("Save the framed region with its own colours"),
         .run = [this] { return files_.saveImage(); }},
        {.button = ui->SaveRegionsButton,
         .keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         .tip = QStringLiteral("Keep the regions beside the picture, in its data file"),
         .run = [this] { return regions_.save(); }},
        {.button = ui->ZoomToFrameButton,
         .keys = QKeySequence(Qt::CTRL | Qt::Key_F),
         .tip = QStringLiteral("Zoom in as far as the frame fits the view, the frame in its middle"),
         .run = [this] { return frame_->zoomToFrame(); }},
        {.button = ui->SaveTilesButton, .run = [this] { return tiles_.saveTiles(); }},
        {.button = ui->TileGridButton, .run = [this] { return tiles_.chooseTiles(); }},
        {.button = ui->SaveForTargetButton, .run = [this] { return targets_.saveForTarget(); }},
        {.button = ui->FindSpritesButton, .run = [this] { return regions_.find(); }},
        // With Shift held it fits every region, as Shift + T does.
        {.button = ui->FitButton,
         .run =
             [this] {
                 return QApplication::keyboardModifiers() & Qt::ShiftModifier ? regions_.fitRegions()
                                                                              : regions_.fitFrame();
             }},
        {.button = ui->LoadRegionsButton, .run = [this] { return regions_.load(); }},
        {.button = ui->ExportRegionsButton, .run = [this] { return regions_.exportAll(); }},
        {.button = ui->ExportAtlasButton, .run = [this] { return sets_.exportAtlas(); }},
    };
    for (const auto& c : commands) {
        connect(c.button, &QAbstractButton::clicked, this, [this, run = c.run] { command(run); });
        if (c.keys.isEmpty())
            continue;
        auto* shortcut = new QShortcut(c.keys, this);
        shortcut->setAutoRepeat(false);
        c.button->setToolTip(QStringLiteral("%1 (%2)").arg(c.tip, c.keys.toString(QKeySequence::NativeText)));
        connect(shortcut, &QShortcut::activated, this, [this, run = c.run] { command(run); });
    }
    connect(ui->PixelGridButton, &QAbstractButton::toggled, this,
            [this](bool on) { command([this, on] { return frame_->pixelGrid(on); }); });
}

void TMainForm::connectHistory()
{
    // Ctrl + Z, and Ctrl + Shift + Z or Ctrl + Y, which repeat while held;
    // nothing while a band or a drag lasts.
    const auto step = [this](Edit (FrameCommands::*which)()) {
        return [this, which] {
            if (gesture().idle())
                command([this, which] { return (*frame_.*which)(); });
        };
    };
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this), &QShortcut::activated, this,
            step(&FrameCommands::undo));
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, step(&FrameCommands::redo));
}

void TMainForm::connectMouse()
{
    connect(area_.get(), &PictureArea::pressed, this, [this](Qt::MouseButton button, core::Point pixel, PointerOn on) {
        gestureStep([&] { return gestures_.press(button, pixel, on); });
    });
    connect(area_.get(), &PictureArea::moved, this,
            [this](core::Point pixel, PointerOn on) { gestureStep([&] { return gestures_.move(pixel, on); }); });
    connect(area_.get(), &PictureArea::released, this, [this](Qt::MouseButton button, core::Point pixel, PointerOn on) {
        gestureStep([&] { return gestures_.release(button, pixel, on); });
    });
    connect(area_.get(), &PictureArea::doubleClicked, this, [this](Qt::MouseButton button, core::Point pixel) {
        gestureStep([&] { return gestures_.doubleClick(button, pixel); });
    });
    connect(area_.get(), &PictureArea::scrolledUnder, this,
            [this](core::Point pixel) { gestureStep([&] { return gestures_.follow(pixel); }); });
    connect(area_.get(), &PictureArea::pivotClicked, this,
            [this](QPointF at) { command([&] { return sets_.pivot(at); }); });
    // A click on the frame analyses it.
    connect(area_.get(), &PictureArea::frameClicked, this, [this] { command(&FrameCommands::analyse); });
}

void TMainForm::connectParts()
{
    // A change of the zoom is an action, which clears the note of the last command.
    connect(area_.get(), &PictureArea::zoomChanged, this, [this](int zoom) {
        topBar_->clearStatus();
        topBar_->showZoom(zoom);
        side_->setAreaZoom(zoom);
    });
    connect(area_.get(), &PictureArea::pointerRead, topBar_.get(), &TopBar::showPointer);
    connect(side_.get(), &SidePanel::keepFirstChosen, this,
            [this](int index) { command([this, index] { return frame_->keepFirst(index); }); });
    connect(regionsPanel_.get(), &RegionsPanel::regionClicked, this,
            [this](int row) { command([this, row] { return regions_.select(row); }); });
    connect(regionsPanel_.get(), &RegionsPanel::renameRequested, this,
            [this](int row, const QString& name) { command([&] { return regions_.rename(row, name); }); });
}

TMainForm::Command TMainForm::regionKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return [this] { return regions_.add(); };
    case Qt::Key_F2:
        return [this] {
            regionsPanel_->editCurrentName();
            return Edit{};
        };
    case Qt::Key_Delete:
        return [this] { return regions_.removeCurrent(); };
    case Qt::Key_T:
        if (modifiers.testFlag(Qt::ShiftModifier))
            return [this] { return regions_.fitRegions(); };
        return [this] { return regions_.fitFrame(); };
    default:
        return {};
    }
}

int TMainForm::zoom() const
{
    return area_->zoom();
}

bool TMainForm::pixelGrid() const
{
    return area_->pixelGrid();
}

void TMainForm::openPicture(const QString& name)
{
    command([&] { return files_.open(name); });
}

void TMainForm::placeFrame(core::Rect frame)
{
    command([&] { return frame_->place(frame); });
}

void TMainForm::analyseFrame()
{
    command(&FrameCommands::analyse);
}

void TMainForm::setZoom(int zoom, QPoint anchor)
{
    area_->setZoom(zoom, anchor);
}

void TMainForm::command(const Command& run)
{
    guard([&] {
        topBar_->clearStatus();
        const core::Rect before = sheet_.frame();
        const Edit edit = run();
        // Any other command ends a run of keys: the next arrow is a step of its own.
        if (!edit.step && !edit.holdsRun)
            sheet_.endRun();
        finish(before, edit);
    });
}

void TMainForm::gestureStep(const Command& run)
{
    guard([&] {
        const core::Rect before = sheet_.frame();
        finish(before, run());
    });
}

void TMainForm::guard(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& error) {
        showException(dialogs_, error);
    }
}

void TMainForm::finish(core::Rect before, const Edit& edit)
{
    refresh(edit.changed);
    if (edit.step)
        sheet_.endStep(static_cast<int>(*edit.step));
    if (edit.view)
        area_->setPlace(*edit.view);
    // What changed has shown already; a frame settled or placed where it was
    // shows its read-outs all the same.
    const bool moved = edit.changed.has(doc::Change::Frame);
    const bool settle = edit.frame == FrameEnd::Settled || (edit.frame == FrameEnd::Changed && moved);
    if (!moved && (settle || edit.frame == FrameEnd::Placed))
        showFrame();
    if (settle)
        area_->keepFrameInView(before);
    if (settle || edit.frame == FrameEnd::Analysed)
        analyse();
    if (edit.revealRegion)
        regionsPanel_->reveal(*edit.revealRegion);
    if (!edit.status.isEmpty())
        topBar_->showStatus(edit.status, edit.statusTip);
}

void TMainForm::refresh(doc::Changes changed)
{
    using doc::Change;
    if (changed.has(Change::Picture))
        area_->showPicture();
    if (changed.has(Change::Analysis)) {
        side_->showCutOut();
        gestures_.analysed();
    }
    // Before any analysis the read-outs keep what they show.
    if (changed.has(Change::Written) && sheet_.analysed())
        side_->showWrittenCounts();
    if (changed.has(Change::Palette) || changed.has(Change::Analysis) || changed.has(Change::Written))
        side_->showPalette();
    if (changed.has(Change::Regions)) {
        regionsPanel_->showRegions();
        area_->showRegions();
    }
    if (changed.has(Change::Regions) || changed.has(Change::CurrentRegion)) {
        regionsPanel_->showCurrentRegion();
        area_->showCurrentRegion();
    }
    if (changed.has(Change::Tiles))
        showTileGrid();
    if (changed.has(Change::Frame))
        showFrame();
    showTarget(changed);
    if (changed.has(Change::Analysis))
        emit selectionAnalysed();
}

void TMainForm::showFrame()
{
    topBar_->clearStatus();
    area_->showFrame();
    side_->showFrame();
}

void TMainForm::showTileGrid()
{
    area_->showTileGrid();
    topBar_->showTileGrid(sheet_.tiles());
}

void TMainForm::showTarget(doc::Changes changed)
{
    // A band or a drag going on converts nothing: the frame that settles does.
    if (gesture().idle() && target_.update(sheet_, changed))
        targetView_->show();
}

void TMainForm::analyse()
{
    refresh(sheet_.analyse());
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
    // The keys the list's name editor leaves while it is open are nobody's;
    // wherever else the focus is, the keys act on the frame and the regions.
    if (regionsPanel_->editing())
        return;
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (const Command region = regionKey(key, modifiers)) {
        // A held key acts once.
        if (!event->isAutoRepeat())
            command(region);
        return;
    }
    command([&] { return frame_->key(key, modifiers); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool close = false;
    guard([&] { close = regions_.keepWork(); });
    if (!close) {
        event->ignore();
        return;
    }
    QSettings().setValue(SizeSetting, size());
    event->accept();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!placed_) {
        placed_ = true;
        placeOnScreen();
    }
}

void TMainForm::placeOnScreen()
{
    const QScreen* shown = screen();
    if (shown == nullptr)
        return;
    const QSize remembered = QSettings().value(SizeSetting).toSize();
    const QRect available = shown->availableGeometry();
    const view::WindowPlace place = view::placeWindow(
        {x(), y(), width(), height()},
        remembered.isValid() ? std::optional(view::WindowSize{remembered.width(), remembered.height()}) : std::nullopt,
        {available.x(), available.y(), available.width(), available.height()},
        {frameGeometry().width() - width(), frameGeometry().height() - height()},
        {minimumSizeHint().width(), minimumSizeHint().height()});
    resize(place.width, place.height);
    move(place.left, place.top);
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

}  // namespace palcut::main

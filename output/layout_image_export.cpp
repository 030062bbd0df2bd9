/*
 * Exports the layout page as a PNG, JPEG or BMP file, and holds the small dialog that asks for the
 * quality. The menu action asks for a path, checks that it may be written over, asks for the
 * quality, and then calls ExportLayoutImage. Standard quality lets the layout control write the
 * file, with a temporary bitmap as a step between for JPEG. Improved quality draws the page into a
 * larger QImage and saves that. The last choice lives in one variable shared by the dialog and its
 * static methods.
 */
#include "output/layout_image_export.h"

#include "common/form_font.h"
#include "common/messages.h"
#include "engine/engine_error.h"
#include "engine/layout_control.h"
#include "output/export_file_dialog.h"
#include "output/print_preview.h"
#include "project/export_guard.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cmath>

namespace output {

namespace {

// Either 0 (standard) or 1 (improved), since both places that assign it map other values to one of
// these.
int gLastImageQuality = 0;

// Each failure text starts with this line, followed by "\r" and the reason.
const QString kSaveErrorText = QStringLiteral("Ошибка сохранения изображения");

// The hourglass for the length of the export.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so this call and the destructor's must stay paired; as
    // a local object it restores the cursor on every return path.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Returns false so that a caller can set the message and leave in one statement; error may be
// null.
bool Failed(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A negative quality leaves the writer's default in place. The reason is put into why on failure
// only, so why must not be null.
bool SaveImage(const QImage& image, const QString& path, const char* format, int quality,
               QString* why)
{
    QImageWriter writer(path, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (writer.write(image))
        return true;
    *why = writer.errorString();
    return false;
}

// What a window frame takes beside the title: icon, minimise, maximise and close buttons.
constexpr int kTitleButtonsRoom = 140;

} // namespace

TFormAskImageQuality::TFormAskImageQuality(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAskImageQuality"));
    setWindowTitle(QStringLiteral("Выбрать качество"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите качество картинки:")));
    radio1_ = new QRadioButton(QStringLiteral("Обычное: 96 dpi"));
    radio1_->setObjectName(QStringLiteral("RadioButton1"));
    radio2_ = new QRadioButton(QStringLiteral("Улучшенное: 150 dpi"));
    radio2_->setObjectName(QStringLiteral("RadioButton2"));
    layout->addWidget(radio1_);
    layout->addWidget(radio2_);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // FormCreate.
    if (gLastImageQuality == 1)
        radio2_->setChecked(true);
    else
        radio1_->setChecked(true);
    // Comes before the minimum width is computed, because fontMetrics() measures with the font the
    // dialog has at that moment.
    common::EnlargeFontIfBig(this);
    // Wide enough for the whole title beside the frame's buttons, not cut to "Выбрат...".
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + kTitleButtonsRoom);
}

int TFormAskImageQuality::Quality() const
{
    return radio1_->isChecked() ? 0 : 1;
}

int TFormAskImageQuality::LastImageQuality()
{
    return gLastImageQuality;
}

// Any value other than 1 is stored as 0.
void TFormAskImageQuality::SetLastImageQuality(int quality)
{
    gLastImageQuality = quality == 1 ? 1 : 0;
}

// QDialog's accept() and reject() both end here, which is why a cancelled dialog is remembered
// too.
void TFormAskImageQuality::done(int result)
{
    // FormClose: the radio button then checked is the next default, also on cancel.
    gLastImageQuality = radio1_->isChecked() ? 0 : 1;
    QDialog::done(result);
}

QSize ImprovedImageSize(double pageWidth, double pageHeight)
{
    // For 2100 x 2970: 210 * 169 / 42 = 845, times 1.5 is 1267.5, rounded to 1268; 297 * 1196 /
    // 297 = 1196, times 1.5 is 1794.
    return QSize(static_cast<int>(std::lround(pageWidth / 10.0 * 169.0 / 42.0 * 1.5)),
                 static_cast<int>(std::lround(pageHeight / 10.0 * 1196.0 / 297.0 * 1.5)));
}

bool ExportLayoutImage(engine::LayoutControl& layout, const QString& target, int quality,
                       QString* error)
{
    // Only the part after the last dot counts; a name with no extension gives just "." and is
    // refused below.
    const QString ext = QStringLiteral(".") + QFileInfo(target).suffix().toLower();
    const bool png = ext == QLatin1String(".png"), jpg = ext == QLatin1String(".jpg"),
               bmp = ext == QLatin1String(".bmp");
    // Refused before the old target is touched.
    if (!png && !jpg && !bmp)
        return Failed(error,
                      kSaveErrorText + QStringLiteral("\rТип файла \"") + ext +
                          QStringLiteral("\" не поддерживается. Выберите .png, .jpg или .bmp."));
    WaitCursor wait;
    // From here on the old picture is gone, even if a later step fails. The second exists() check
    // catches a file that could not be removed.
    if (QFile::exists(target))
        QFile::remove(target);
    if (QFile::exists(target))
        return Failed(error, kSaveErrorText + QStringLiteral("\rНевозможна перезапись файла."));

    if (quality == 0) {
        if (!jpg) {
            if (!layout.OutputToFile(target, png ? engine::kLytFilePng : engine::kLytFileBmp)) {
                QFile::remove(target);
                return Failed(error, kSaveErrorText + QStringLiteral("\r") +
                                         engine::EngineError().Description());
            }
            return true;
        }
        // A work bitmap beside the target, under a name no file has.
        QTemporaryFile work(QFileInfo(target).absoluteDir().filePath(QStringLiteral("XXXXXX.bmp")));
        if (!work.open())
            return Failed(error, kSaveErrorText + QStringLiteral("\r") + work.errorString());
        const QString workPath = work.fileName();
        // Closed so that the control can write to the file by name. The name stays reserved, and
        // the file is deleted when work goes out of scope.
        work.close();
        if (!layout.OutputToFile(workPath, engine::kLytFileBmp))
            return Failed(error, kSaveErrorText + QStringLiteral("\r") +
                                     engine::EngineError().Description());
        QImage image(workPath);
        QString why;
        // JPEG has no alpha channel, hence the conversion to RGB888. If the bitmap could not be
        // read, SaveImage is not run and why stays empty, which selects the fallback text.
        if (image.isNull() ||
            !SaveImage(image.convertToFormat(QImage::Format_RGB888), target, "JPG", 100, &why))
            return Failed(
                error, kSaveErrorText + QStringLiteral("\r") +
                           (why.isEmpty() ? QStringLiteral("Рабочий рисунок не прочитан.") : why));
        return true;
    }

    const engine::LytPage& page = layout.Page();
    QImage image(ImprovedImageSize(page.PageWidth(), page.PageHeight()), QImage::Format_ARGB32);
    // QImage is null when its pixels cannot be allocated.
    if (image.isNull())
        return Failed(error, kSaveErrorText + QStringLiteral("\rНедостаточно памяти для рисунка."));
    // Emptied before the page is drawn, and not put back afterwards.
    layout.Selection().Clear();
    layout.Refresh();
    layout.OutputToImage(image, {0, 0, page.PageWidth(), page.PageHeight()}, 1.5, false);
    QString why;
    const bool saved =
        jpg   ? SaveImage(image.convertToFormat(QImage::Format_RGB888), target, "JPG", 100, &why)
        : png ? SaveImage(image, target, "PNG", -1, &why)
              : SaveImage(image, target, "BMP", -1, &why);
    if (!saved)
        return Failed(error, kSaveErrorText + QStringLiteral("\r") + why);
    return true;
}

void TFormPrintPreview::ACT_TEMPL_EXPORTExecute()
{
    ExportFileRequest request = PictureFileRequest(QStringLiteral("bmp"));
    const QString target = AskExportFile(this, request).path;
    // Both questions come before ExportLayoutImage, which deletes the old target; cancelling at
    // any point leaves that file as it was.
    if (target.isEmpty() || !project::MayExportOver(editor_, target, {target}))
        return;

    TFormAskImageQuality ask(this);
    if (ask.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!ExportLayoutImage(*QuonLayout1(), target, ask.Quality(), &error))
        common::ShowMessage(error);
}

} // namespace output

#pragma once

// Pictures of the underlay: the JPEG and JPEG 2000 decoders, and picture sizes read from file
// headers without decoding.

#include <QImage>
#include <QString>

namespace output {

// Decodes a ".jpg", ".jpeg", ".jpe" or ".jp2" picture into a 24-bit image; a null image with
// error set (the text the caller shows) when it cannot.
[[nodiscard]] QImage LoadImageAsBitmap(const QString& fileName, QString& error);

// The width and height in pixels from the header of a ".png", ".jpg", ".jpeg", ".jpe", ".tif",
// ".tiff", ".sid", ".bmp" or ".jp2" file; 0 x 0 for another format or an unreadable header.
// Always true.
bool GetImageSize(const QString& fileName, int& width, int& height);

// Writes a JPEG 2000 picture as a PNG at targetPng: 0 written, 1 the source cannot be read,
// 2 the PNG copy cannot be made, 3 it cannot be written.
int QDecodeJ2KFormat(const QString& source, const QString& targetPng);

// A JPEG 2000 picture decoded through a temporary PNG, which is removed once read.
class TJ2KImage {
public:
    void SetTempFileName(const QString& path) { temp_ = path; }
    // False with Error() set.
    bool LoadFromFile(const QString& fileName);
    // The decoded picture.
    const QImage& Image() const { return image_; }
    QString Error() const { return error_; }

private:
    QString temp_;
    QImage image_;
    QString error_;
};

} // namespace output

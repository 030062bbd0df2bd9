#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace engine {

// Reads the pixels of a picture file from top to bottom, a band of rows at a time: TIFF of
// any layout through libtiff (so that a large scan is never held whole), PNG, BMP and JPEG
// through Qt's readers.
class RasterFileReader {
public:
    RasterFileReader();
    ~RasterFileReader();
    RasterFileReader(const RasterFileReader&) = delete;
    RasterFileReader& operator=(const RasterFileReader&) = delete;

    // False with Error() when the file cannot be read as a picture.
    bool Open(const QString& fileName);
    int Width() const;
    int Height() const;
    // Dots per inch stored in the file; 0 when it has none.
    double Dpi() const;
    // The next rows (at most maxRows, as wide as the picture); null after the last row or on a
    // read error (Error() then says which).
    QImage Next(int maxRows);
    QString Error() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace engine

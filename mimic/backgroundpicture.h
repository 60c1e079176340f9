#pragma once
// Reads the panel's background picture, chosen by its file name's extension.
#include <QImage>
#include <QString>

// ".BMP" reads a bitmap and ".JPG" a JPEG, in any case of letters. Throws
// EMimicError naming the file for any other extension ("Image format not
// recognised"), or when it cannot be opened or decoded.
QImage ReadBackgroundPicture(const QString& path);

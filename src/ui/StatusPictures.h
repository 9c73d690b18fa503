#pragma once
// The five 22 x 22 status pictures of the device and recorder indicators,
// drawn by the program so no image files need to travel with it.

#include <QPixmap>

#include "app/MainView.h"

namespace brevanto {

constexpr int StatusPictureSize = 22;

// The picture of a state; StatusPicture::None gives an empty (transparent) one.
const QPixmap& StatusPixmap(StatusPicture picture);

}  // namespace brevanto

#pragma once
// The picture shown while the program starts.

#include <QPixmap>

QPixmap SplashLantica();

#pragma once
// What a scan asks of the device. Each is set only where the device has the option; where it
// has not, the device's own setting stays.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

struct ScanSettings
{
    enum class ColorMode { Color, Gray };

    ColorMode colorMode = ColorMode::Color;
    // Dots per inch; the device's nearest offered value is taken.
    int resolution = 200;
    // The whole area the device can scan (a full page on a flatbed).
    bool fullArea = true;
    // Further options by their SANE name, set in this order after the ones above: what a
    // particular scanner needs, its document feeder as source say ({"source", "ADF"}).
    QList<QPair<QString, QVariant>> deviceOptions;
};

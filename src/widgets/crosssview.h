#pragma once

#include "render/chcoord.h"
#include "widgets/dispa.h"
#include "spectrum/spectrum.h"

// A profile through the cursor of the image view: the values along an image
// row (position along x) or, vertical, along a column (position upward along
// y, values along x), with a line at the cursor's position. No margins, axes
// or labels; the wheel and the mouse do nothing.
class CrossSView : public DispA
{
    Q_OBJECT

public:
    explicit CrossSView(QWidget* parent = nullptr);

    // Points (position, value); its extremes give the ranges and its x offset,
    // when in use, is taken off the positions. Each setter repaints.
    void setProfile(const Spectrum& profile);
    const Spectrum& profile() const { return m_profile; }
    void setVertical(bool vertical);
    bool isVertical() const { return m_vertical; }
    // The cursor's position along the profile.
    void setPosition(int position);
    int position() const { return m_position; }

    // The mapping of the last paint: positions and values to widget pixels.
    const ChCoord& plotCoord() const { return m_plot; }

public slots:
    void draw(QPainter* p);

private:
    ChCoord m_plot;
    Spectrum m_profile;
    bool m_vertical = false;
    int m_position = 0;
};

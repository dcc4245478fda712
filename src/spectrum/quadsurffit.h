#pragma once

// Least-squares fit of z = c0 x^2 + c1 y^2 + c2 x y + c3 x + c4 y + c5 to points
// (x, y, z). Only the power sums are kept, so points are added one at a time
// without storing them.
class QuadSurfFit
{
public:
    void clear() { *this = QuadSurfFit(); }

    void addPoint(double x, double y, double z)
    {
        const double x2 = x * x;
        const double y2 = y * y;
        const double xy = x * y;
        sx4 += x2 * x2;
        sx3y += x2 * xy;
        sx2y2 += x2 * y2;
        sxy3 += xy * y2;
        sy4 += y2 * y2;
        sx3 += x2 * x;
        sx2y += x2 * y;
        sxy2 += x * y2;
        sy3 += y2 * y;
        sx2 += x2;
        sxy += xy;
        sy2 += y2;
        sx += x;
        sy += y;
        n += 1;
        szx2 += z * x2;
        szy2 += z * y2;
        szxy += z * xy;
        szx += z * x;
        szy += z * y;
        sz += z;
        noteDistinct(x, m_xs, m_xCount);
        noteDistinct(y, m_ys, m_yCount);
    }

    // Solves the normal equations into c0..c5. False, with the coefficients
    // left as they were, when the system is singular or the points lie on fewer
    // than three rows or columns (the surface is then undetermined across them).
    bool solve();

    // The fitted surface at (x, y).
    double value(double x, double y) const { return c0 * x * x + c1 * y * y + c2 * x * y + c3 * x + c4 * y + c5; }

    // Number of points added since the last clear.
    double count() const { return n; }

    double c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;

private:
    double sx4 = 0, sx3y = 0, sx2y2 = 0, sxy3 = 0, sy4 = 0;
    double sx3 = 0, sx2y = 0, sxy2 = 0, sy3 = 0;
    double sx2 = 0, sxy = 0, sy2 = 0;
    double sx = 0, sy = 0, n = 0;
    double szx2 = 0, szy2 = 0, szxy = 0, szx = 0, szy = 0, sz = 0;

    // Counts distinct values up to three; the first two are kept to compare with.
    static void noteDistinct(double v, double *seen, int &count)
    {
        if (count >= 3)
            return;
        for (int i = 0; i < count; ++i) {
            if (seen[i] == v)
                return;
        }
        if (count < 2)
            seen[count] = v;
        ++count;
    }
    double m_xs[2] = {}, m_ys[2] = {};
    int m_xCount = 0, m_yCount = 0;
};

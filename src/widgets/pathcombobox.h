#pragma once

#include <QComboBox>

// A list of file paths too narrow for them: the current path is drawn with
// its start left out, so the file's own name stays in sight, and the whole
// path is the tool tip. Item texts stay whole paths.
class PathComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit PathComboBox(QWidget *parent = nullptr);

    // The text drawn in the box at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

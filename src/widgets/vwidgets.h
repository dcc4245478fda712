#pragma once

#include <QLabel>
#include <QPushButton>

// A push button whose caption reads downward, for narrow vertical strips.
// The caption lives in a hidden inner button, which also supplies the size
// hints (turned on their side); the visible button's own text stays empty.
class VPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit VPushButton(QWidget* parent = nullptr);

    // Hide QPushButton's text so the frame paints no unrotated caption.
    void setText(const QString& text);
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QPushButton m_inner;
};

// A label whose text reads downward; it paints nothing but the text.
class VLabel : public QLabel
{
    Q_OBJECT

public:
    explicit VLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

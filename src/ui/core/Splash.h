#pragma once
// The picture shown while the program starts, with one line telling what it is doing.
#include <QPixmap>
#include <QWidget>

class TSplashFrm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashFrm(QWidget* parent = nullptr);

    // Shows text at once, even while start-up keeps the event loop busy.
    void SetHint(const QString& text);
    QString Hint() const { return m_hint; }
    // Shows the splash centred on the screen.
    void ShowCentred();

    // splash.png beside the program, or the drawn picture when the file is missing.
    static QPixmap Picture();
    // The splash picture drawn from scratch (480 x 300).
    static QPixmap DrawPicture();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap m_picture;
    QString m_hint;
};

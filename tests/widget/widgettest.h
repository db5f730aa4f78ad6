// Helpers shared by the widget tests: seeding and reading files, pixels, synthetic mouse events,
// answering modal boxes.
#pragma once

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <iterator>
#include <string>

namespace widgettest {

inline void Seed(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string Slurp(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline QColor At(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)); }

// Sends a mouse event at `pos` (widget coordinates) straight to `w`.
inline void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                 QPoint pos) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// What a modal box showed.
struct BoxSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QFont font;
    bool shown = false;
};

// Answers the next modal message box with its default button, recording what it showed.
inline void AnswerNextBox(BoxSeen* seen) {
    QTimer::singleShot(0, [seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return AnswerNextBox(seen);
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        if (auto* label = box->findChild<QWidget*>(QStringLiteral("qt_msgbox_label")))
            seen->font = label->font();
        seen->shown = true;
        box->accept();
    });
}

// Menu captions, "-" for a separator.
inline QStringList Texts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

}  // namespace widgettest

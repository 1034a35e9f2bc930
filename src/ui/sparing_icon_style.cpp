// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sparing_icon_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleFactory>
#include <optional>

namespace zelbrin::ui {

namespace {

// An icon that asks a style for the real one the first time it is drawn or measured.
class DeferredStyleIcon : public QIconEngine {
public:
    DeferredStyleIcon(const QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Asked before it is drawn; the style has this icon, so it is not null.
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DeferredStyleIcon(*this); }

private:
    const QIcon& icon() {
        if (!icon_) icon_ = style_ != nullptr ? style_->standardIcon(which_) : QIcon();
        return *icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    std::optional<QIcon> icon_;
};

}  // namespace

SparingIconStyle::SparingIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon SparingIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                     const QWidget* widget) const {
    if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(which, option, widget);
    // The base style reads these by the application's layout direction alone.
    return QIcon(new DeferredStyleIcon(baseStyle(), which));
}

void useSparingIconStyle() {
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (base != nullptr) QApplication::setStyle(new SparingIconStyle(base));
}

}  // namespace zelbrin::ui

// SPDX-License-Identifier: GPL-3.0-or-later
// Sends the one-copy channel's request to whoever listens at a path (see
// request_listener.h): over a Unix domain socket on Unix systems, Qt's local socket on
// Windows.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace zelbrin::instance {

class RequestSender : public QObject {
    Q_OBJECT
public:
    explicit RequestSender(QByteArray request, QObject* parent = nullptr);
    ~RequestSender() override;

    // Starts sending the request to whoever listens at path, unless a sending is under
    // way; never waits.
    void send(const QString& path);
    // Gives up a sending under way.
    void abort();

signals:
    // The whole request was written to a listener.
    void delivered();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelbrin::instance

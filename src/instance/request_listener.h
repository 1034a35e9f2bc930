// SPDX-License-Identifier: GPL-3.0-or-later
// The one-copy channel's listening socket, which only this user may use: it takes one
// fixed request from a peer of the same user. On Unix systems a Unix domain socket
// watched by Qt's socket notifiers, so that the program loads no Qt Network (with its
// Kerberos and proxy libraries, all loaded at start-up) for this alone; on Windows Qt's
// local server, a named pipe whose access list admits the user alone.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace zelbrin::instance {

class RequestListener : public QObject {
    Q_OBJECT
public:
    // request: the bytes a peer must send, whole and alone; anything else is dropped, and
    // so is a peer that has not sent them within clientTimeoutMs.
    RequestListener(QByteArray request, int clientTimeoutMs, QObject* parent = nullptr);
    ~RequestListener() override;

    // Listens at path, in place of whatever file is there; false when it cannot.
    bool listen(const QString& path);
    bool isListening() const;
    // Stops listening and drops the peers; the socket file goes with it.
    void close();

signals:
    // A peer of the same user sent the request. The listener has closed by then.
    void requested();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelbrin::instance

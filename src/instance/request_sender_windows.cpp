// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLocalSocket>

#include "instance/request_sender.h"

namespace zelbrin::instance {

// Sends the request over one local socket, created by the first send() and reused by later ones.
// send() only starts the connection: the connected signal writes the request, and bytesWritten
// ends the sending once nothing is left to write. A send() that finds the socket in any state but
// unconnected does nothing.
struct RequestSender::Impl {
    QByteArray request;
    QLocalSocket* socket = nullptr;
};

RequestSender::RequestSender(QByteArray request, QObject* parent)
    : QObject(parent), impl_(new Impl{std::move(request)}) {}

RequestSender::~RequestSender() = default;

void RequestSender::send(const QString& path) {
    if (impl_->socket == nullptr) {
        impl_->socket = new QLocalSocket(this);
        QLocalSocket* socket = impl_->socket;
        connect(socket, &QLocalSocket::connected, this, [this, socket] { socket->write(impl_->request); });
        connect(socket, &QLocalSocket::bytesWritten, this, [this, socket] {
            // The signal may report only part of the request as written.
            if (socket->bytesToWrite() != 0) return;
            socket->disconnectFromServer();
            emit delivered();
        });
    }
    if (impl_->socket->state() != QLocalSocket::UnconnectedState) return;
    impl_->socket->connectToServer(path);
}

void RequestSender::abort() {
    if (impl_->socket != nullptr) impl_->socket->abort();
}

}  // namespace zelbrin::instance

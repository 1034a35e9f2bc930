// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include "instance/request_listener.h"

namespace zelbrin::instance {

// Qt's local sockets are named pipes on Windows, and UserAccessOption gives the pipe an
// access list of the user alone: the system itself turns other users away.
struct RequestListener::Impl {
    QByteArray request;
    int clientTimeoutMs;
    // Null before listen() and after close(). A listen() that failed leaves it set but not
    // listening, so isListening() checks both.
    QLocalServer* server = nullptr;
};

RequestListener::RequestListener(QByteArray request, int clientTimeoutMs, QObject* parent)
    : QObject(parent), impl_(new Impl{std::move(request), clientTimeoutMs}) {}

RequestListener::~RequestListener() {
    close();
}

bool RequestListener::listen(const QString& path) {
    close();
    impl_->server = new QLocalServer(this);
    impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lambda holds the server itself because close() nulls impl_->server.
    connect(impl_->server, &QLocalServer::newConnection, this, [this, server = impl_->server] {
        while (QLocalSocket* client = server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            // With client as context, the timer's call lapses if the socket is deleted first.
            // Arriving bytes do not restart the limit.
            QTimer::singleShot(impl_->clientTimeoutMs, client, [client] { client->abort(); });
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                const QByteArray& expected = impl_->request;
                QByteArray received = client->property("received").toByteArray();
                // Reads no more than is still missing: with 3 of 5 bytes received, at most 2.
                received += client->read(expected.size() - received.size());
                client->setProperty("received", received);
                // A wrong byte drops the peer at once, without waiting for the full length.
                if (!expected.startsWith(received)) {
                    client->abort();
                    return;
                }
                if (received.size() < expected.size()) return;
                client->abort();
                // Several peers may finish; the first closes the listener, so the later ones emit
                // nothing.
                if (!isListening()) return;
                close();
                emit requested();
            });
        }
    });
    QLocalServer::removeServer(path);
    return impl_->server->listen(path);
}

bool RequestListener::isListening() const {
    return impl_->server != nullptr && impl_->server->isListening();
}

void RequestListener::close() {
    if (impl_->server == nullptr) return;
    impl_->server->close();
    // Deferred because close() may run inside a slot of a client socket that the server owns.
    impl_->server->deleteLater();
    impl_->server = nullptr;
}

}  // namespace zelbrin::instance

// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/socket.h>
#include <unistd.h>

#include "instance/local_socket.h"
#include "instance/request_sender.h"

namespace zelbrin::instance {

// On a Unix domain socket a connection is made, or refused, at once, and the few bytes of
// the request fit the socket's buffer: a sending ends within send().
struct RequestSender::Impl {
    QByteArray request;
};

RequestSender::RequestSender(QByteArray request, QObject* parent)
    : QObject(parent), impl_(std::make_unique<Impl>(Impl{std::move(request)})) {}

RequestSender::~RequestSender() = default;

void RequestSender::send(const QString& path) {
    const int fd = connectToLocalSocket(path);
    if (fd < 0) return;
    // MSG_NOSIGNAL: a listener that went meanwhile is no SIGPIPE for this process.
    const ssize_t written =
        ::send(fd, impl_->request.constData(), static_cast<size_t>(impl_->request.size()), MSG_NOSIGNAL);
    ::close(fd);
    if (written == impl_->request.size()) emit delivered();
}

void RequestSender::abort() {}

}  // namespace zelbrin::instance

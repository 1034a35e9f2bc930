// The one-copy channel's local socket, which only this user may use: a listener that
// takes one fixed request from a peer of the same user, and a sender of that request.
// On Unix systems a Unix domain socket watched by Qt's socket notifiers, so that the
// program loads no Qt Network (with its Kerberos and proxy libraries, 1.7 MiB and nine
// shared libraries at start-up) for this alone; on Windows Qt's local sockets, named
// pipes whose access list admits the user alone.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace zelbrin::ui {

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

#if !defined(Q_OS_WIN)
// A connection to the Unix domain socket at path, not waiting: its descriptor, or -1 with
// errno set (ENAMETOOLONG for a path too long for an address).
int connectToLocalSocket(const QString& path);

// The process at the other end of a connected Unix domain socket; -1 for what the system
// does not tell.
struct LocalSocketPeer {
    long long uid = -1;
    long long pid = -1;
};
LocalSocketPeer localSocketPeer(int fd);
#endif

}  // namespace zelbrin::ui

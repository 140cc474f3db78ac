#pragma once
// The front-panel programs' publisher: one PUB socket, bound to a local or a
// TCP endpoint, that sends a topic frame and a text frame (or a binary frame)
// synchronously from the GUI thread. A PUB socket drops what no subscriber
// takes; publishing never waits. Owned by the Qt object tree of the window or
// page that creates it.

#include <QObject>

#include <cstddef>
#include <string>

typedef struct _zsock_t zsock_t;

class cZmqQtPublisher : public QObject
{
    Q_OBJECT

public:
    explicit cZmqQtPublisher(QObject* parent = nullptr);
    ~cZmqQtPublisher() override;
    cZmqQtPublisher(const cZmqQtPublisher&) = delete;
    cZmqQtPublisher& operator=(const cZmqQtPublisher&) = delete;

    // Binds a new PUB socket to ipc://<message folder>/<name>. A socket bound
    // earlier by this object is closed first. When the bind fails it prints
    // "Failed to bind socket in ZmqQtPublisher." and keeps no socket, so
    // later sends go nowhere without further lines.
    void InitSocket(const char* name);
    // The same on tcp://<ip>:<port>; a null ip binds every address
    // ("0.0.0.0"); a port text that is not a number 1..65535 fails the bind.
    void InitSocket(const char* ip, const char* port);

    bool IsBound() const { return pPubSock != nullptr; }
    // The bound socket; stops the program when there is none (a publisher
    // used before InitSocket).
    zsock_t* GetSocketAddr() const;

    // Topic frame, then `size` bytes as the last frame. Nothing without a
    // socket. True when both frames were queued.
    bool PublishBinary(const char* topic, const void* data, size_t size);

    // The document writers' send: topic and text through pub. A writer used
    // before its owner gave it a publisher is a programming error: `caller`
    // is named and the program stops.
    static void PublishTo(cZmqQtPublisher* pub, const char* topic, const std::string& text,
                          const char* caller);

public slots:
    // Topic frame, then the text as the last frame, neither with a
    // terminating NUL. Nothing, silently, without a socket or for a null
    // argument; a failed send prints "sending %s with message \n%s\n".
    void sltZmqPublish(const char* pTopic, const char* pJson);

private:
    void Adopt(zsock_t* sock);

    zsock_t* pPubSock = nullptr;
};

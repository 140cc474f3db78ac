#pragma once
// Base of the menu program's requests to the application server. Every
// request leaves on one PUB socket of the process, bound to
// ipc://<message folder>/fpRequest.ipc by the first request object made or
// by InitSocket, whichever comes first, as two frames: the topic and the
// compact document (nothing is acknowledged; a request sent while the
// server is not connected is lost).
//
// The socket is process-wide and lives until exit (or ReleaseSocket in a
// test): destroying one request object never cuts the others off. A bind
// that fails is reported once ("ZUZ ERROR : Error binding publish socket
// in FrontPanel JsonPublishWeb") and not tried again; requests are then
// dropped without further reports. GUI thread only.

#include <QObject>

#include <string>

class cJsonPublishWeb : public QObject
{
    Q_OBJECT

public:
    explicit cJsonPublishWeb(QObject* parent = nullptr);
    ~cJsonPublishWeb() override;
    cJsonPublishWeb(const cJsonPublishWeb&) = delete;
    cJsonPublishWeb& operator=(const cJsonPublishWeb&) = delete;

    // Creates and binds the socket unless that was done (or tried) before.
    static void InitSocket();
    // True while a bound socket exists.
    static bool IsBound();
    // Closes the socket (tests; the next InitSocket binds anew).
    static void ReleaseSocket();

protected:
    // Topic frame and text frame as one message. True when it was queued,
    // and also when the bind had failed (the request is dropped as a PUB
    // socket drops what nobody reads); false when the send failed.
    [[nodiscard]] static bool Send(const char* topic, const std::string& text);
};

/*
 * Helpers for a blocking HTTP request made from a worker thread. MakeRequest builds the request,
 * WaitForReply runs a local event loop until the reply ends, and StopWorker raises the stop flag,
 * then joins and deletes the thread. The flag StopWorker sets is the same one WaitForReply
 * watches, which is how a stop cuts a pending wait short.
 */
#include "map/net_request.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace tavrilo {

void StopWorker(QThread*& thread, std::atomic<bool>& stop) {
    // The flag is set before the wait so the worker can see it; with a null thread the flag is
    // still left set.
    stop = true;
    if (thread != nullptr) {
        thread->wait();
        delete thread;
        thread = nullptr;
    }
}

bool IsWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QNetworkRequest MakeRequest(const QUrl& url, int timeoutMs) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*/*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    return request;
}

std::unique_ptr<QNetworkReply> WaitForReply(QNetworkReply* reply, int timeoutMs,
                                            const std::atomic<bool>& stop) {
    std::unique_ptr<QNetworkReply> owned(reply);
    if (!owned->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A server that sends too slowly is given up on as well.
        QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
        QTimer watch;
        // An atomic flag emits no signal, so it is polled every 50 ms from inside the loop.
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (stop) {
                loop.quit();
            }
        });
        watch.start(50);
        loop.exec();
    }
    // If the reply is still unfinished here, the timer or the stop flag ended the loop; the reply
    // is aborted before it is handed to the caller.
    if (!owned->isFinished()) {
        owned->abort();
    }
    return owned;
}

}  // namespace tavrilo

#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace kvz::test {

// Stands in for the desktop's handlers of some URL schemes while it lives: the addresses handed
// to the desktop are kept, not opened.
class UrlStandIn : public QObject {
    Q_OBJECT
public:
    explicit UrlStandIn(QStringList schemes = {QStringLiteral("mailto"), QStringLiteral("http"),
                                               QStringLiteral("https")});
    ~UrlStandIn() override;
    UrlStandIn(const UrlStandIn&) = delete;
    UrlStandIn& operator=(const UrlStandIn&) = delete;

    // The addresses in the order they came, as text.
    QStringList opened;

public Q_SLOTS:
    void Open(const QUrl& url);

private:
    QStringList schemes_;
};

} // namespace kvz::test

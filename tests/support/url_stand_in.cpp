/*
 * Registers itself with QDesktopServices for each scheme and unregisters on destruction; Open is
 * called by its name as text, so it must stay a slot.
 */
#include "tests/support/url_stand_in.h"

#include <QDesktopServices>

namespace kvz::test {

UrlStandIn::UrlStandIn(QStringList schemes) : schemes_(std::move(schemes))
{
    for (const QString& scheme : schemes_)
        QDesktopServices::setUrlHandler(scheme, this, "Open");
}

UrlStandIn::~UrlStandIn()
{
    for (const QString& scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlStandIn::Open(const QUrl& url)
{
    opened << url.toString();
}

} // namespace kvz::test

#pragma once

#include "mainwindow/body.h"

#include <memory>

// Network ends that stay quiet: a benchmark opens no port and calls no peer.
class QuietStars : public Stars
{
public:
    void connectToStars() override {}
    void sendEvent(const QString &, const QString &) override {}
};
class QuietLink : public CTLink
{
public:
    void start() override {}
};

// A main window over quiet network ends.
inline std::unique_ptr<Body> newQuietBody()
{
    RemoteLinks links;
    links.stars = std::make_unique<QuietStars>();
    links.ctLink = std::make_unique<QuietLink>();
    return std::make_unique<Body>(std::move(links));
}

#pragma once

#include "remote/client.h"
#include "remote/ctlink.h"
#include "remote/stars.h"

#include <memory>

// The three network endpoints of the main window. Whatever is left empty the
// main window makes itself, as the real classes; tests hand in fakes.
struct RemoteLinks
{
    std::unique_ptr<Stars> stars;
    std::unique_ptr<Client> client;
    std::unique_ptr<CTLink> ctLink;
};

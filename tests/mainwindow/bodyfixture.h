#pragma once

#include "core/globals.h"
#include "core/paramstore.h"
#include "image/errpoints.h"
#include "mainwindow/body.h"
#include "render/colorscale.h"
#include "support/privateconfig.h"
#include "support/remotefakes.h"

#include <memory>

// A main window over the recording network fakes, built from a clean
// configuration, as start-up builds it after reading the configuration file.
struct BodyFixture
{
    BodyFixture()
    {
        cfg = Cfg();
        netCfg = Cfg();
        globalErrPoints = ErrPoints();
        showAnalyzer2Button = false;
    }

    // Builds the window; the configuration must be in place by then.
    Body &make()
    {
        body = std::make_unique<Body>(remote.take());
        return *body;
    }

    FakeRemote remote;
    std::unique_ptr<Body> body;
};

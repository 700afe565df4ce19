#pragma once
// The one listener of the mobile service in the planner: started at start-up when the
// settings switch it on, kept while it runs, and stopped (its requests finished, every thread
// joined) when the application quits.
#include <cstdint>

struct StartupSettings;

// Starts the listener with 10 workers unless it runs; port 0 lets the system choose. The
// process's open-file limit is raised as far as it may be, and the connections the service
// holds are capped from it. True when it runs.
bool startMobileService(std::uint16_t port);
// Only when the service is switched on and the port is 1 to 65535.
void startMobileServiceAsConfigured(const StartupSettings& settings);
// On the GUI thread. Uploads being booked are rolled back; their clients get no answer or 503.
void stopMobileService();
bool mobileServiceRunning();
// The port listened on; 0 when the service never started.
std::uint16_t mobileServicePort();

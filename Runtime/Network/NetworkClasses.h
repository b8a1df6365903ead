#pragma once
// The networking library's class rows: the network manager (149) and the network view (148).
void RegisterNetworkClasses();

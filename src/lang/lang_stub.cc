// Stands in for the manager until the subsystems it builds on exist.

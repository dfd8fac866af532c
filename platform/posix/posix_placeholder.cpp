// The POSIX side of the platform interfaces.

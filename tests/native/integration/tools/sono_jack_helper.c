/* A JACK client for the toolbox's tests, in one of five roles:
 *
 *   sono_jack_helper loopback   connects every PortAudio:out_N to PortAudio:in_N
 *                               as soon as both ports exist, for as long as it runs
 *   sono_jack_helper source     feeds PortAudio:in_0 a counter: frame n of its
 *                               output is ((n mod 65536) - 32768) / 32768
 *   sono_jack_helper monitor    listens to PortAudio:out_0 and, once it ends,
 *                               prints the wall-clock time (seconds since the
 *                               epoch) of the last cycle that carried a sample
 *                               other than zero, or "none"
 *   sono_jack_helper xrun MS    sleeps MS milliseconds in its process callback
 *                               every 20th cycle, so that the server misses
 *                               its deadline
 *   sono_jack_helper xruns      counts the server's xruns and, once it ends,
 *                               prints "xruns N"
 *
 * It joins the default server (JACK_DEFAULT_SERVER), prints "ready" on stdout
 * once active, and ends on SIGTERM or SIGINT. */
#include <jack/jack.h>

#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum role { LOOPBACK, SOURCE, MONITOR, XRUN, XRUNS };

static enum role role;
static jack_client_t *client;
static jack_port_t *port;
static long sleepMs;
static unsigned long long frameCounter;
static unsigned long cycles;
static _Atomic double lastSound = -1.0;
static atomic_ulong xruns;
static volatile sig_atomic_t ending;

static double wallClock(void)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int process(jack_nframes_t frames, void *arg)
{
    (void)arg;
    if (role == SOURCE) {
        float *out = jack_port_get_buffer(port, frames);
        for (jack_nframes_t i = 0; i < frames; ++i) {
            out[i] = (float)((int)(frameCounter++ % 65536) - 32768) / 32768.0f;
        }
    } else if (role == MONITOR) {
        const float *in = jack_port_get_buffer(port, frames);
        for (jack_nframes_t i = 0; i < frames; ++i) {
            if (in[i] != 0.0f) {
                atomic_store(&lastSound, wallClock());
                break;
            }
        }
    } else if (role == XRUN) {
        if (++cycles % 20 == 0) {
            usleep((useconds_t)(sleepMs * 1000));
        }
    }
    return 0;
}

static int countXrun(void *arg)
{
    (void)arg;
    atomic_fetch_add(&xruns, 1);
    return 0;
}

static void onSignal(int signal)
{
    (void)signal;
    ending = 1;
}

/* Connects `from` to `to` once both exist; quiet when they are already. */
static void connectIfPresent(const char *from, const char *to)
{
    jack_port_t *source = jack_port_by_name(client, from);
    if (source == NULL || jack_port_by_name(client, to) == NULL) {
        return;
    }
    if (!jack_port_connected_to(source, to)) {
        (void)jack_connect(client, from, to);
    }
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s loopback|source|monitor|xrun MS|xruns\n", argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "loopback") == 0) {
        role = LOOPBACK;
    } else if (strcmp(argv[1], "source") == 0) {
        role = SOURCE;
    } else if (strcmp(argv[1], "monitor") == 0) {
        role = MONITOR;
    } else if (strcmp(argv[1], "xrun") == 0 && argc >= 3) {
        role = XRUN;
        sleepMs = atol(argv[2]);
    } else if (strcmp(argv[1], "xruns") == 0) {
        role = XRUNS;
    } else {
        fprintf(stderr, "%s: unknown role %s\n", argv[0], argv[1]);
        return 2;
    }
    jack_status_t status;
    client = jack_client_open("sono_jack_helper", JackNoStartServer | JackUseExactName, &status);
    if (client == NULL) {
        client = jack_client_open("sono_jack_helper", JackNoStartServer, &status);
    }
    if (client == NULL) {
        fprintf(stderr, "%s: no JACK server (status 0x%x)\n", argv[0], (unsigned)status);
        return 1;
    }
    if (role == SOURCE) {
        port = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    } else if (role == MONITOR) {
        port = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback(client, process, NULL);
    if (role == XRUNS) {
        jack_set_xrun_callback(client, countXrun, NULL);
    }
    if (jack_activate(client) != 0) {
        fprintf(stderr, "%s: cannot activate\n", argv[0]);
        jack_client_close(client);
        return 1;
    }
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    printf("ready\n");
    fflush(stdout);

    const char *self = jack_get_client_name(client);
    char own[300];
    snprintf(own, sizeof own, "%s:%s", self, role == SOURCE ? "out" : "in");
    int seen = 0;
    while (!ending) {
        if (role == LOOPBACK) {
            for (int n = 0; n < 8; ++n) {
                char out[64];
                char in[64];
                snprintf(out, sizeof out, "PortAudio:out_%d", n);
                snprintf(in, sizeof in, "PortAudio:in_%d", n);
                connectIfPresent(out, in);
            }
        } else if (role == SOURCE) {
            connectIfPresent(own, "PortAudio:in_0");
        } else if (role == MONITOR) {
            const int present = jack_port_by_name(client, "PortAudio:out_0") != NULL;
            if (present) {
                connectIfPresent("PortAudio:out_0", own);
                seen = 1;
            } else if (seen) {
                break; /* the stream has gone: report */
            }
        }
        usleep(1000);
    }
    if (role == XRUNS) {
        /* The server tells its clients of an xrun from another thread: one
         * just before the end may still be on its way. */
        usleep(200000);
    }
    jack_client_close(client);
    if (role == XRUNS) {
        printf("xruns %lu\n", atomic_load(&xruns));
    }
    if (role == MONITOR) {
        const double last = atomic_load(&lastSound);
        if (last < 0) {
            printf("none\n");
        } else {
            printf("%.6f\n", last);
        }
    }
    return 0;
}

/* The lean baseline: reads every item of one access group from the Secret Service with
 * sd-bus and nothing else. One plain session, one search, every item's attributes asked with
 * the calls in flight together, and every value in one GetSecrets. Prints how many values it
 * read. It skips the wait for the keyring to admit a new connection that the store makes before
 * its first session, so it is the floor for reading these items.
 * Given a command after the access group, it then runs the command and waits for it, as the tool
 * does; built on the C++ runtime as well, that is the floor for a tool written in C++.
 * Usage: lean_sdbus_reader ACCESS_GROUP [COMMAND ARGUMENT...] */
#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

extern char** environ;

#define SERVICE "org.freedesktop.secrets"

static int pending;

static int on_attributes(sd_bus_message* reply, void* data, sd_bus_error* error) {
    (void)data, (void)error;
    --pending;
    return sd_bus_message_is_method_error(reply, NULL) ? -EIO : 0;
}

int main(int argc, char** argv) {
    sd_bus* bus = NULL;
    sd_bus_message *m = NULL, *reply = NULL;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const char *session = NULL, *path = NULL;
    char** paths = NULL;
    size_t count = 0;
    if (argc < 2 || sd_bus_open_user(&bus) < 0)
        return 1;
    if (sd_bus_call_method(bus, SERVICE, "/org/freedesktop/secrets",
                           "org.freedesktop.Secret.Service", "OpenSession", &error, &reply, "sv",
                           "plain", "s", "") < 0 ||
        sd_bus_message_skip(reply, "v") < 0 || sd_bus_message_read(reply, "o", &session) < 0)
        return 1;
    char* session_path = strdup(session);
    reply = sd_bus_message_unref(reply);

    if (sd_bus_call_method(bus, SERVICE, "/org/freedesktop/secrets",
                           "org.freedesktop.Secret.Service", "SearchItems", &error, &reply, "a{ss}",
                           1, "accessGroup", argv[1]) < 0 ||
        sd_bus_message_enter_container(reply, 'a', "o") < 0)
        return 1;
    while (sd_bus_message_read(reply, "o", &path) > 0) {
        paths = realloc(paths, (count + 1) * sizeof *paths);
        paths[count++] = strdup(path);
    }
    reply = sd_bus_message_unref(reply);

    for (size_t i = 0; i < count; ++i) {
        if (sd_bus_call_method_async(bus, NULL, SERVICE, paths[i],
                                     "org.freedesktop.DBus.Properties", "Get", on_attributes, NULL,
                                     "ss", "org.freedesktop.Secret.Item", "Attributes") < 0)
            return 1;
        ++pending;
    }
    if (sd_bus_message_new_method_call(bus, &m, SERVICE, "/org/freedesktop/secrets",
                                       "org.freedesktop.Secret.Service", "GetSecrets") < 0 ||
        sd_bus_message_open_container(m, 'a', "o") < 0)
        return 1;
    for (size_t i = 0; i < count; ++i)
        sd_bus_message_append(m, "o", paths[i]);
    sd_bus_message_close_container(m);
    sd_bus_message_append(m, "o", session_path);
    if (sd_bus_call(bus, m, 0, &error, &reply) < 0)
        return 1;
    while (pending > 0)
        if (sd_bus_process(bus, NULL) == 0 && sd_bus_wait(bus, (uint64_t)-1) < 0)
            return 1;
    size_t values = 0;
    if (sd_bus_message_enter_container(reply, 'a', "{o(oayays)}") < 0)
        return 1;
    while (sd_bus_message_skip(reply, "{o(oayays)}") > 0)
        ++values;
    printf("%zu\n", values);
    if (values != count)
        return 1;
    if (argc < 3)
        return 0;
    pid_t child;
    int status;
    if (posix_spawnp(&child, argv[2], NULL, NULL, argv + 2, environ) != 0 ||
        waitpid(child, &status, 0) != child)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

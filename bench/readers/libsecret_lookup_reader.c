/* The libsecret baseline, as a typical tool of this kind reads its variables: one
 * secret_password_lookup_sync per variable name. Prints how many values it read.
 * Usage: libsecret_lookup_reader SERVICE ACCESS_GROUP NAME... */
#include <libsecret/secret.h>
#include <stdio.h>

int main(int argc, char** argv) {
    static const SecretSchema schema = {"orrindel.Item",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"accessGroup", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {NULL, 0}}};
    if (argc < 4)
        return 1;
    int found = 0;
    for (int i = 3; i < argc; ++i) {
        GError* error = NULL;
        gchar* value =
            secret_password_lookup_sync(&schema, NULL, &error, "service", argv[1], "accessGroup",
                                        argv[2], "account", argv[i], NULL);
        if (error)
            g_error_free(error);
        if (value) {
            ++found;
            secret_password_free(value);
        }
    }
    printf("%d\n", found);
    return found == argc - 3 ? 0 : 1;
}

/*
 * Runs the tables stage: loads the content, checks it, saves each product below the stage folder
 * and then registers the mini-game directories. Bad content stops it before anything is written. A
 * failed save is noted and the remaining files are still tried.
 */
#include <algorithm>

#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"

bool datagen_tables_run(datagen_tcontext& context)
{
    datagen_ttables tables;
    std::string error;
    if (!datagen_tables_readcontent((context.data / "content").string(), tables, error)) {
        context.errors.push_back(error);
        return false;
    }
    datagen_tables_check(tables, true, context.errors);
    // Errors already in the context also stop the stage here.
    if (!context.errors.empty()) return false;
    for (const datagen_tproduct& product : datagen_tables_products(tables)) {
        datagen_fieldfile file;
        product.fill(file);
        if (file.save(context.stage() / product.path, error)) context.registerfile(product.path);
        else context.errors.push_back(product.path + ": " + error);
    }
    std::vector<std::string> folders;
    for (const datagen_tconfig& config : tables.minigames) {
        const std::string* folder = datagen_config_find(config, "Directory");
        // Several mini-games may share a directory, which is registered once.
        if (folder && std::find(folders.begin(), folders.end(), *folder) == folders.end()) folders.push_back(*folder);
    }
    for (const std::string& folder : folders) context.registry.push_back("directory " + folder);
    return context.errors.empty();
}

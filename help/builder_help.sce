// Builds the toolbox's help pages (help/en_US/*.xml) into <toolbox>/jar, in a
// Scilab with Java:  exec("<toolbox>/help/builder_help.sce", -1)
// builder.sce runs it, itself or, from a Scilab without Java, in a headless
// full Scilab. Stops with one sentence when a page does not parse or was not
// built: Scilab's xmltojar reports such a page but carries on.

function sono_build_help_pages()
    fname = "sono";
    help = get_absolute_file_path("builder_help.sce");
    root = part(help, 1:length(help) - length("help/"));
    pages = gsort(basename(listfiles(help + "en_US/*.xml")), "g", "i");
    pages(pages == "master_help" | pages == "master") = [];
    // What an earlier build left must not pass for this one's.
    if isdir(help + "en_US/scilab_en_US_help") then
        removedir(help + "en_US/scilab_en_US_help");
    end
    if isfile(root + "jar/scilab_en_US_help.jar") then
        deletefile(root + "jar/scilab_en_US_help.jar");
    end
    for k = 1:size(pages, "*")
        page = help + "en_US/" + pages(k) + ".xml";
        try
            doc = xmlRead(page);
            xmlDelete(doc);
        catch
            reason = lasterror();
            error(msprintf("%s: the help page %s does not parse (%s); mend it and build again.", ..
                           fname, page, strcat(stripblanks(reason(reason <> "" & reason <> "^")), " ")));
        end
    end
    sono_write_master_document(help + "en_US/", pages);
    tbx_build_help("sono", help + "en_US");
    for k = 1:size(pages, "*")
        if ~isfile(help + "en_US/scilab_en_US_help/" + pages(k) + ".html") then
            error(msprintf("%s: the help page %s was not built (see the help builder''s messages above); mend it and build again.", ..
                           fname, help + "en_US/" + pages(k) + ".xml"));
        end
    end
    if ~isfile(root + "jar/scilab_en_US_help.jar") then
        error(msprintf("%s: the help builder made no %s; see its messages above.", fname, root + "jar/scilab_en_US_help.jar"));
    end
endfunction

// The chapter's order: Scilab's help builder takes a folder's pages in the
// order of their names, unless the folder has a master.xml, which it then
// takes as it is. This one opens the chapter with the guide (sono.xml), then
// the other pages in Scilab's own order.
function sono_write_master_document(folder, pages)
    order = pages(:);
    if or(order == "sono") then
        order = ["sono"; order(order <> "sono")];
    end
    entity = "sono_page_" + order;
    doc = ["<?xml version=""1.0"" encoding=""UTF-8""?>"
           "<!DOCTYPE book ["
           "<!ENTITY " + entity + " SYSTEM """ + folder + order + ".xml"">"
           "]>"
           "<book version=""5.0-subset Scilab"" xml:lang=""en_US"""
           "      xmlns=""http://docbook.org/ns/docbook"""
           "      xmlns:xlink=""http://www.w3.org/1999/xlink"""
           "      xmlns:xi=""http://www.w3.org/2001/XInclude"""
           "      xmlns:svg=""http://www.w3.org/2000/svg"""
           "      xmlns:mml=""http://www.w3.org/1998/Math/MathML"""
           "      xmlns:html=""http://www.w3.org/1999/xhtml"""
           "      xmlns:db=""http://docbook.org/ns/docbook"">"
           "  <info xml:id=""sono_manual"">"
           "    <title>sono</title>"
           "  </info>"
           "<part xml:id=""section_sono"">"
           "<title>sono</title>"
           "&" + entity + ";"
           "</part>"
           "</book>"];
    mputl(doc, folder + "master.xml");
endfunction

sono_build_help_pages();
clear sono_build_help_pages sono_write_master_document;

#include "pc/wx/MessageBoxWidth.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace wx {

namespace {

// Beside its title the window manager puts the window's icon and its
// buttons in the title bar; each takes about the height of a line, with a
// little room left on either side of the title.
constexpr int kTitleBarItems = 6;

// The width a title needs in the box's font, bold as title bars draw it,
// which is at least the window manager's usual smaller title font needs.
int TitleWidth(GtkWidget* box, const char* title) {
    PangoLayout* layout = gtk_widget_create_pango_layout(box, title);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return width + kTitleBarItems * height;
}

// Realising comes before GTK sizes the window it shows.
gboolean OnRealize(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_MESSAGE_DIALOG(object))
        return TRUE;
    GtkWidget* box = GTK_WIDGET(object);
    const char* title = gtk_window_get_title(GTK_WINDOW(box));
    if (!title || !*title)
        return TRUE;
    int width = -1;
    int height = -1;
    gtk_widget_get_size_request(box, &width, &height);
    gtk_widget_set_size_request(box, std::max(width, TitleWidth(box, title)), height);
    // Kept for the boxes to come.
    return TRUE;
}

} // namespace

void WidenMessageBoxesToTheirTitles() {
    static const gulong hook = g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0,
                                                          OnRealize, nullptr, nullptr);
    static_cast<void>(hook);
}

} // namespace wx

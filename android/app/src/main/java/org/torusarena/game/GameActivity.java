package org.torusarena.game;

import android.os.Build;
import android.os.Bundle;
import android.view.DisplayCutout;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowManager;

import org.libsdl.app.SDLActivity;

/**
 * SDL's activity as it is, drawing under a display cutout (a notch or a camera hole) and telling the
 * game where the cutout is: SDL 2.26's usable display bounds leave it out, so the interface would sit
 * under the camera. The game keeps its controls clear of the insets given here (Window::safeArea).
 */
public class GameActivity extends SDLActivity {
    /** In libmain.so (src/platform/window/DisplayCutout.cpp): the cutout's insets in pixels. */
    private static native void nativeSetCutoutInsets(int left, int top, int right, int bottom);

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.P) {
            // Landscape: the cutout is on a short edge; draw there too, the game keeps clear of it.
            WindowManager.LayoutParams attributes = getWindow().getAttributes();
            attributes.layoutInDisplayCutoutMode = WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
            getWindow().setAttributes(attributes);
        }
        super.onCreate(savedInstanceState);
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.P) {
            // Called again whenever the insets change (the phone turned to the other landscape side).
            getWindow().getDecorView().setOnApplyWindowInsetsListener((View view, WindowInsets insets) -> {
                passCutout(insets);
                return view.onApplyWindowInsets(insets);
            });
        }
    }

    private static void passCutout(WindowInsets insets) {
        DisplayCutout cutout = insets.getDisplayCutout();
        int left = 0, top = 0, right = 0, bottom = 0;
        if (cutout != null) {
            left = cutout.getSafeInsetLeft();
            top = cutout.getSafeInsetTop();
            right = cutout.getSafeInsetRight();
            bottom = cutout.getSafeInsetBottom();
        }
        try {
            nativeSetCutoutInsets(left, top, right, bottom);
        } catch (UnsatisfiedLinkError notLoaded) {
            // libmain.so failed to load; SDLActivity shows its own error for that.
        }
    }
}
